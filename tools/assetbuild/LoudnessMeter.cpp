/*
 * Runs mono float samples through an FFmpeg filter graph and collects what comes out. measure and
 * limit each give run a filter chain and a callback; run builds a graph for that call, feeds it in
 * short frames, drains the sink after each one, and drains again after the flush. measure looks at
 * the metadata of the frames, limit at their samples. Negative FFmpeg codes become
 * std::runtime_error through check. No graph outlives its call, but build also sets FFmpeg's log
 * level, which is process-wide.
 */
#include "LoudnessMeter.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace assetbuild {

namespace {

constexpr int kFrameSamples = 1024;
constexpr double kGatingBlock = 0.4;

// Owns the filter graph and the one output frame that drain reuses. source and sink belong to the
// graph and go with it, so they are not freed here. Both free calls accept null, so a graph left
// half built by a throw in build is still released.
struct Graph {
    AVFilterGraph* graph = nullptr;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    AVFrame* frame = nullptr;
    ~Graph()
    {
        av_frame_free(&frame);
        avfilter_graph_free(&graph);
    }
};

void check(int code, const std::string& what)
{
    if (code < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(code, text, sizeof text);
        throw std::runtime_error("loudness: " + what + ": " + text);
    }
}

// abuffer -> `chain` -> abuffersink, mono float in and out.
void build(Graph& g, int sampleRate, const std::string& chain)
{
    av_log_set_level(AV_LOG_ERROR); // the meter's own summary is noise in a build log
    g.graph = avfilter_graph_alloc();
    g.frame = av_frame_alloc();
    if (!g.graph || !g.frame)
        throw std::runtime_error("loudness: out of memory");
    g.graph->nb_threads = 1; // the asset build already runs one sound a core
    const std::string args = "sample_rate=" + std::to_string(sampleRate) + ":sample_fmt=flt:channel_layout=mono";
    check(
        avfilter_graph_create_filter(&g.source, avfilter_get_by_name("abuffer"), "in", args.c_str(), nullptr, g.graph),
        "source");
    check(avfilter_graph_create_filter(&g.sink, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr, g.graph),
          "sink");
    // The names are seen from outside the chain: `outputs` is the open end of the source, which
    // feeds the chain's input, and `inputs` is the sink waiting for the chain's result.
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    outputs->name = av_strdup("in");
    outputs->filter_ctx = g.source;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = g.sink;
    const int parsed = avfilter_graph_parse_ptr(g.graph, chain.c_str(), &inputs, &outputs, nullptr);
    // Freed before the result is checked, since check may throw.
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    check(parsed, "filter \"" + chain + "\"");
    check(avfilter_graph_config(g.graph, nullptr), "configuring \"" + chain + "\"");
}

// Pulls every frame the sink has; `seen` gets each one.
void drain(Graph& g, const std::function<void(const AVFrame*)>& seen)
{
    for (;;) {
        const int got = av_buffersink_get_frame(g.sink, g.frame);
        // Neither code is a fault: EAGAIN means the sink needs more input first, EOF that the
        // flushed graph has nothing left.
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
            return;
        check(got, "reading");
        seen(g.frame);
        av_frame_unref(g.frame);
    }
}

void run(const std::vector<float>& samples, int sampleRate, const std::string& chain,
         const std::function<void(const AVFrame*)>& seen)
{
    Graph g;
    build(g, sampleRate, chain);
    AVFrame* in = av_frame_alloc();
    for (size_t at = 0; at < samples.size(); at += kFrameSamples) {
        // The last frame may be short: 2500 samples go in as 1024, 1024 and 452.
        const int count = int(std::min<size_t>(kFrameSamples, samples.size() - at));
        in->nb_samples = count;
        in->format = AV_SAMPLE_FMT_FLT;
        in->sample_rate = sampleRate;
        av_channel_layout_default(&in->ch_layout, 1);
        // Timestamps count samples, so each frame starts where the one before it ended.
        in->pts = int64_t(at);
        if (av_frame_get_buffer(in, 0) < 0) {
            av_frame_free(&in);
            throw std::runtime_error("loudness: out of memory");
        }
        std::memcpy(in->data[0], samples.data() + at, count * sizeof(float));
        const int added = av_buffersrc_add_frame(g.source, in); // takes the frame's buffers
        av_frame_unref(in);
        // check throws on a negative code, and Graph does not own this frame.
        if (added < 0)
            av_frame_free(&in);
        check(added, "feeding");
        drain(g, seen);
    }
    av_frame_free(&in);
    // A null frame marks the end of the stream, so filters give out what they still hold back,
    // such as the limiter's look-ahead.
    check(av_buffersrc_add_frame(g.source, nullptr), "flushing");
    drain(g, seen);
}

double metadata(const AVFrame* frame, const char* key, double fallback)
{
    const AVDictionaryEntry* entry = av_dict_get(frame->metadata, key, nullptr, 0);
    return entry ? std::atof(entry->value) : fallback;
}

} // namespace

Loudness LoudnessMeter::measure(const std::vector<float>& samples, int sampleRate)
{
    // One more 100 ms step of silence, so the last block that holds sound is closed and counted.
    std::vector<float> padded = samples;
    // At 48000 Hz this is 24000 samples: a click of 4800 is filled up to 24000, while a sound of
    // 48000 takes the other branch and becomes 52800.
    const size_t least = size_t(std::ceil((kGatingBlock + 0.1) * sampleRate));
    if (padded.size() < least)
        padded.resize(least, 0.0f);
    else
        padded.resize(padded.size() + sampleRate / 10, 0.0f);
    Loudness result;
    double peak = 0;
    run(padded, sampleRate, "ebur128=peak=true:metadata=1,aformat=sample_fmts=flt", [&](const AVFrame* frame) {
        // The integrated value is a running one, so each frame overwrites it and the last frame
        // decides. The peak is kept as a maximum over all frames. A frame without the key changes
        // neither.
        result.integrated = metadata(frame, "lavfi.r128.I", result.integrated);
        peak = std::max(peak, metadata(frame, "lavfi.r128.true_peaks_ch0", 0.0));
    });
    // The peak is linear until here: 1.0 gives 0 dB, 0.5 about -6. Zero has no logarithm, so
    // silence gets the floor value.
    result.truePeak = peak > 0 ? 20 * std::log10(peak) : -100;
    return result;
}

std::vector<float> LoudnessMeter::limit(const std::vector<float>& samples, int sampleRate, double ceiling)
{
    // Automatic levelling off (it would undo the target), latency compensated so nothing shifts.
    char chain[160];
    // The closing aformat matters to the callback below, which reads data[0] as plain floats.
    std::snprintf(chain, sizeof chain,
                  "alimiter=limit=%.6f:attack=3:release=40:level=0:latency=1,aformat=sample_fmts=flt", ceiling);
    std::vector<float> out;
    out.reserve(samples.size());
    run(samples, sampleRate, chain, [&](const AVFrame* frame) {
        const auto* data = reinterpret_cast<const float*>(frame->data[0]);
        out.insert(out.end(), data, data + frame->nb_samples);
    });
    // Trims or fills with silence at the end, so the length equals the input's whatever the filter
    // returned.
    out.resize(samples.size(), 0.0f);
    return out;
}

} // namespace assetbuild
