/*
 * Synthesises a mono 440 Hz tone at half scale and pushes it through FFmpeg's encoder and muxer
 * into a file. encodeTone opens the muxer, the encoder and the file in that order, then sends one
 * frame at a time and lets drain move the finished packets to the file. Output holds the FFmpeg
 * objects for the whole call, so an early return releases what was made so far. The file is closed
 * when Output goes out of scope, so it should be read only after encodeTone has returned.
 */
#include "ToneEncoder.h"

#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace soundfixtures {
namespace {

// Owns the FFmpeg objects. The free functions accept pointers that are still null, but format is
// dereferenced here and so needs its own check. The file handle is closed before the format
// context, which does not close it itself and holds the only pointer to it.
struct Output {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    ~Output()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format != nullptr) {
            if (format->pb != nullptr) {
                avio_closep(&format->pb);
            }
            avformat_free_context(format);
        }
    }
};

bool drain(Output& out, AVStream* stream)
{
    while (true) {
        int result = avcodec_receive_packet(out.codec, out.packet);
        // EAGAIN means the encoder wants another frame, and EOF that a flush has delivered its
        // last packet. Both are normal ends of a drain.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            return true;
        }
        if (result < 0) {
            return false;
        }
        // The encoder stamps packets in samples, while avformat_write_header may have given the
        // stream another time base.
        av_packet_rescale_ts(out.packet, out.codec->time_base, stream->time_base);
        out.packet->stream_index = stream->index;
        // Takes over the packet's data and leaves the packet blank, so the same one serves the
        // next round.
        if (av_interleaved_write_frame(out.format, out.packet) < 0) {
            return false;
        }
    }
}

} // namespace

bool encodeTone(const std::string& path, const std::string& container, int rate, double seconds, std::string& error)
{
    Output out;
    // FFmpeg's muxer for M4A files is called "ipod"; other container names are passed on
    // unchanged.
    const char* muxer = container == "m4a" ? "ipod" : container.c_str();
    if (avformat_alloc_output_context2(&out.format, nullptr, muxer, path.c_str()) < 0) {
        error = "no muxer " + container;
        return false;
    }
    const AVCodec* codec = avcodec_find_encoder(container == "m4a" ? AV_CODEC_ID_AAC : AV_CODEC_ID_MP3);
    if (codec == nullptr) {
        error = "no encoder for " + container;
        return false;
    }
    AVStream* stream = avformat_new_stream(out.format, nullptr);
    out.codec = avcodec_alloc_context3(codec);
    out.codec->sample_rate = rate;
    av_channel_layout_default(&out.codec->ch_layout, 1);
    out.codec->sample_fmt = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    out.codec->bit_rate = 64000;
    out.codec->time_base = AVRational{1, rate};
    // Such containers keep the codec's setup data in their own header, so the flag must be set
    // before the encoder is opened.
    if (out.format->oformat->flags & AVFMT_GLOBALHEADER) {
        out.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (avcodec_open2(out.codec, codec, nullptr) < 0 ||
        avcodec_parameters_from_context(stream->codecpar, out.codec) < 0) {
        error = "encoder cannot open";
        return false;
    }
    stream->time_base = out.codec->time_base;
    if (avio_open(&out.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 ||
        avformat_write_header(out.format, nullptr) < 0) {
        error = "cannot write " + path;
        return false;
    }
    out.frame = av_frame_alloc();
    out.packet = av_packet_alloc();
    // Known only once the encoder is open. Zero means it accepts frames of varying size, and then
    // 1024 is used.
    int frameSize = out.codec->frame_size > 0 ? out.codec->frame_size : 1024;
    out.frame->nb_samples = frameSize;
    out.frame->format = out.codec->sample_fmt;
    av_channel_layout_copy(&out.frame->ch_layout, &out.codec->ch_layout);
    out.frame->sample_rate = rate;
    // Allocates from the sample count, format and layout, so those must be set first.
    if (av_frame_get_buffer(out.frame, 0) < 0) {
        error = "no frame buffer";
        return false;
    }
    auto total = static_cast<int64_t>(rate * seconds);
    // Only whole frames are sent, so the tone can run slightly long: 0.5 s at 44100 Hz is 22050
    // samples, which in frames of 1024 becomes 22 frames or 22528 samples.
    for (int64_t start = 0; start < total; start += frameSize) {
        // The encoder may still hold a reference to the previous frame's buffer; this gives the
        // frame its own copy in that case.
        av_frame_make_writable(out.frame);
        for (int i = 0; i < frameSize; ++i) {
            double value = 0.5 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(start + i) / rate);
            // With a single channel, planar and packed samples are laid out alike in data[0], so
            // each pair shares a branch.
            switch (out.codec->sample_fmt) {
            case AV_SAMPLE_FMT_S16P:
            case AV_SAMPLE_FMT_S16:
                reinterpret_cast<int16_t*>(out.frame->data[0])[i] = static_cast<int16_t>(value * 32767);
                break;
            case AV_SAMPLE_FMT_S32P:
            case AV_SAMPLE_FMT_S32:
                reinterpret_cast<int32_t*>(out.frame->data[0])[i] = static_cast<int32_t>(value * 2147483647.0);
                break;
            default:
                reinterpret_cast<float*>(out.frame->data[0])[i] = static_cast<float>(value);
                break;
            }
        }
        out.frame->pts = start;
        if (avcodec_send_frame(out.codec, out.frame) < 0 || !drain(out, stream)) {
            error = "encoding failed";
            return false;
        }
    }
    // A null frame starts the flush. The packets still held in the encoder must be written before
    // the trailer completes the file.
    if (avcodec_send_frame(out.codec, nullptr) < 0 || !drain(out, stream) || av_write_trailer(out.format) < 0) {
        error = "finishing failed";
        return false;
    }
    return true;
}

} // namespace soundfixtures
