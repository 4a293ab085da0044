/*
 * Turns float samples into a compressed sound file and reads such a file back into samples, both
 * through FFmpeg. Encoding picks a format by extension, sets up muxer and codec, then feeds the
 * samples frame by frame, moving finished packets to the file after each one. The output grows
 * under a part path and is committed once the trailer is written and the file closed, so a failed
 * encode does not reach the commit. Decoding runs the other way and keeps one channel. FFmpeg
 * failures routed through the shared check become a BuildError naming the path.
 */
#include "AudioEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>

namespace assetbuild {

namespace {

std::string averror(int code)
{
    // av_strerror fills the buffer with a generic text even for codes it does not know, so the
    // message is usable either way.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The muxer is named outright instead of being guessed from the file name, because the encoder
// writes to the part path, not to the final one.
struct Format {
    const char* extension;
    const char* muxer;
    AVCodecID codec;
};
constexpr Format kFormats[] = {
    {".mp3", "mp3", AV_CODEC_ID_MP3},
    // The iPod flavour of MP4 marks the file as M4A audio (brand "M4A ").
    {".m4a", "ipod", AV_CODEC_ID_AAC},
};

// Owns the FFmpeg objects of one encode, freed in every path.
struct Session {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // These free calls accept null, so a Session left early by a throw releases just what it had
    // acquired. The file must be closed before the format context goes, since the context holds
    // the pointer to it.
    ~Session()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format && format->pb)
            avio_closep(&format->pb);
        avformat_free_context(format);
    }
};

// FFmpeg reports errors as negative numbers; zero and positive results are successes, such as a
// stream index, and pass through.
void check(int code, const char* what, const fs::path& path)
{
    if (code < 0)
        throw BuildError(path.string() + ": " + what + ": " + averror(code));
}

// Moves every packet the encoder has ready into the file. EAGAIN means it wants more input first,
// EOF that a flush has handed out the last packet; both end the loop normally.
void drain(Session& s, AVStream* stream, const fs::path& path)
{
    for (;;) {
        const int got = avcodec_receive_packet(s.codec, s.packet);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
            return;
        check(got, "encoding", path);
        // Packets come out timed in the codec's unit, but writing the header may have given the
        // stream another one, so the timestamps are converted before muxing.
        av_packet_rescale_ts(s.packet, s.codec->time_base, stream->time_base);
        s.packet->stream_index = stream->index;
        // The muxer takes over the packet's data and leaves the packet blank, ready for the next
        // round.
        check(av_interleaved_write_frame(s.format, s.packet), "writing", path);
    }
}

} // namespace

void AudioEncoder::encode(const std::vector<float>& samples, int sampleRate, const fs::path& path)
{
    // The comparison is exact, so ".MP3" in capitals finds no format and is refused.
    const Format* format = nullptr;
    for (const auto& entry : kFormats)
        if (path.extension() == entry.extension)
            format = &entry;
    if (!format)
        throw BuildError(path.string() + ": no encoder for this extension");

    av_log_set_level(AV_LOG_ERROR); // the encoders' statistics lines are noise in a build log
    fs::create_directories(path.parent_path());
    const fs::path part = partPath(path);
    Session s;
    check(avformat_alloc_output_context2(&s.format, nullptr, format->muxer, part.c_str()), "output", path);
    const AVCodec* codec = avcodec_find_encoder(format->codec);
    if (!codec)
        throw BuildError(path.string() + ": FFmpeg has no encoder for it");
    AVStream* stream = avformat_new_stream(s.format, nullptr);
    s.codec = avcodec_alloc_context3(codec);
    s.codec->bit_rate = kBitRate;
    s.codec->sample_rate = sampleRate;
    s.codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&s.codec->ch_layout, 1);
    // One tick is one sample, which lets the loop below use sample positions as timestamps.
    s.codec->time_base = AVRational{1, sampleRate};
    // Some containers keep the codec's setup data in the file header instead of in the stream. The
    // encoder must know this before it is opened.
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER)
        s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The default AAC coder overshoots on clean tones (peaks well past full scale); "fast" does not.
    if (format->codec == AV_CODEC_ID_AAC)
        av_opt_set(s.codec->priv_data, "aac_coder", "fast", 0);
    check(avcodec_open2(s.codec, codec, nullptr), "opening the encoder", path);
    check(avcodec_parameters_from_context(stream->codecpar, s.codec), "stream parameters", path);
    stream->time_base = s.codec->time_base;
    check(avio_open(&s.format->pb, part.c_str(), AVIO_FLAG_WRITE), "opening", path);
    check(avformat_write_header(s.format, nullptr), "writing the header", path);

    s.frame = av_frame_alloc();
    s.packet = av_packet_alloc();
    // A frame size of 0 means the codec accepts any length, so 1152 is then used as the chunk
    // size.
    const int frameSize = s.codec->frame_size > 0 ? s.codec->frame_size : 1152;
    // The last frame may be short: 3000 samples at 1152 per frame go out as 1152, 1152 and 696.
    // Empty input skips the loop and goes straight to the flush.
    for (size_t at = 0; at < samples.size(); at += frameSize) {
        const int count = int(std::min<size_t>(frameSize, samples.size() - at));
        // Unref drops the old buffer and resets the fields, so format, rate and layout are set
        // again each round. The encoder holds its own reference to data it still needs. Sample
        // count, format and layout must be in place before the buffer is allocated.
        av_frame_unref(s.frame);
        s.frame->nb_samples = count;
        s.frame->format = s.codec->sample_fmt;
        s.frame->sample_rate = sampleRate;
        check(av_channel_layout_copy(&s.frame->ch_layout, &s.codec->ch_layout), "layout", path);
        check(av_frame_get_buffer(s.frame, 0), "frame", path);
        std::memcpy(s.frame->data[0], samples.data() + at, count * sizeof(float));
        s.frame->pts = int64_t(at);
        check(avcodec_send_frame(s.codec, s.frame), "encoding", path);
        drain(s, stream, path);
    }
    // A null frame announces the end of input. Without it the samples the encoder still holds back
    // would be missing from the end of the sound.
    check(avcodec_send_frame(s.codec, nullptr), "flushing", path);
    drain(s, stream, path);
    check(av_write_trailer(s.format), "writing the trailer", path);
    // Closing flushes buffered bytes to disk, so it comes before the commit. It also nulls the
    // pointer, which keeps the Session destructor from closing the file again.
    avio_closep(&s.format->pb);
    commitPart(part, path);
}

namespace {

// Owns the FFmpeg objects of one decode.
struct Reading {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    ~Reading()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

// Planar formats keep each channel in its own array, so the index is used directly. Interleaved
// ones alternate channels: in stereo, sample 3 of the first channel is element 6. 16-bit values
// are divided by 32768, so 16384 becomes 0.5.
float firstChannel(const AVFrame* frame, int index)
{
    const int channels = frame->ch_layout.nb_channels;
    switch (frame->format) {
    case AV_SAMPLE_FMT_FLTP:
        return reinterpret_cast<const float*>(frame->data[0])[index];
    case AV_SAMPLE_FMT_FLT:
        return reinterpret_cast<const float*>(frame->data[0])[index * channels];
    case AV_SAMPLE_FMT_S16P:
        return reinterpret_cast<const int16_t*>(frame->data[0])[index] / 32768.0f;
    case AV_SAMPLE_FMT_S16:
        return reinterpret_cast<const int16_t*>(frame->data[0])[index * channels] / 32768.0f;
    default:
        return 0.0f;
    }
}

} // namespace

std::vector<float> AudioEncoder::decode(const fs::path& path)
{
    Reading r;
    check(avformat_open_input(&r.format, path.c_str(), nullptr, nullptr), "reading back", path);
    check(avformat_find_stream_info(r.format, nullptr), "reading back", path);
    const int stream = av_find_best_stream(r.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    check(stream, "reading back", path);
    const AVCodec* decoder = avcodec_find_decoder(r.format->streams[stream]->codecpar->codec_id);
    if (!decoder)
        throw BuildError(path.string() + ": no decoder to read it back");
    r.codec = avcodec_alloc_context3(decoder);
    check(avcodec_parameters_to_context(r.codec, r.format->streams[stream]->codecpar), "reading back", path);
    check(avcodec_open2(r.codec, decoder, nullptr), "reading back", path);
    r.frame = av_frame_alloc();
    r.packet = av_packet_alloc();
    std::vector<float> samples;
    // One packet can yield several frames or none yet, so this collects whatever is ready after
    // each packet.
    auto receive = [&] {
        while (avcodec_receive_frame(r.codec, r.frame) == 0) {
            for (int i = 0; i < r.frame->nb_samples; ++i)
                samples.push_back(firstChannel(r.frame, i));
            av_frame_unref(r.frame);
        }
    };
    while (av_read_frame(r.format, r.packet) >= 0) {
        if (r.packet->stream_index == stream && avcodec_send_packet(r.codec, r.packet) >= 0)
            receive();
        av_packet_unref(r.packet);
    }
    // The null packet makes the decoder release frames it was still holding, which the last
    // receive appends.
    avcodec_send_packet(r.codec, nullptr);
    receive();
    return samples;
}

} // namespace assetbuild
