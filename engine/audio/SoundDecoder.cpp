/*
 * Turns a sound file held in memory into interleaved 16-bit samples at the rate and channel count
 * asked for. decode checks its input and that FFmpeg is loaded, then runs one Decoding object.
 * That object opens the container, picks an audio stream, opens its decoder and sets up a
 * resampler, in this order because each step uses what the earlier ones left. Packets then become
 * frames, and convert appends them to the caller's vector. On failure the vector is empty and the
 * error text says why.
 */
#include "engine/audio/SoundDecoder.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/audio/FfmpegLibrary.h"

namespace engine {
namespace {

constexpr int kIoBufferSize = 16 * 1024;

// Only called once decode has the libraries loaded.
const FfmpegLibrary& ff()
{
    return *FfmpegLibrary::get();
}

// The file is read from memory through our own I/O callbacks, so no name is ever handed to
// FFmpeg's protocol layer and a sound can only ever be the bytes we read.
struct MemoryReader {
    const uint8_t* data = nullptr;
    int64_t size = 0;
    int64_t position = 0;
};

// Hands out at most what is left. Asked for 16384 bytes each time, a 20000-byte file gives 16384,
// then 3616, then AVERROR_EOF, which is how FFmpeg expects the end to be told.
int readPacket(void* opaque, uint8_t* buffer, int bufferSize)
{
    auto* reader = static_cast<MemoryReader*>(opaque);
    int64_t left = reader->size - reader->position;
    if (left <= 0) {
        return AVERROR_EOF;
    }
    int count = static_cast<int>(std::min<int64_t>(left, bufferSize));
    std::memcpy(buffer, reader->data + reader->position, static_cast<size_t>(count));
    reader->position += count;
    return count;
}

int64_t seekTo(void* opaque, int64_t offset, int whence)
{
    auto* reader = static_cast<MemoryReader*>(opaque);
    int64_t base = 0;
    // AVSEEK_FORCE is a flag added to whence and is masked off before comparing. AVSEEK_SIZE only
    // asks for the length and must not move the position.
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return reader->size;
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = reader->position;
        break;
    case SEEK_END:
        base = reader->size;
        break;
    default:
        return -1;
    }
    int64_t target = base + offset;
    // A target equal to the size is allowed, and the next read then reports the end. A refused
    // seek leaves the position as it was.
    if (target < 0 || target > reader->size) {
        return -1;
    }
    reader->position = target;
    return target;
}

std::string errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ff().av_strerror(code, text, sizeof(text));
    return text;
}

struct IoDeleter {
    void operator()(AVIOContext* io) const
    {
        if (io != nullptr) {
            // FFmpeg may have replaced the buffer it was given, so the one to free is read from
            // the context. avio_context_free does not free it.
            ff().av_freep(&io->buffer);
            ff().avio_context_free(&io);
        }
    }
};
// FFmpeg's free functions take the address of a pointer and set it to null; here and in the
// deleters below that is the local parameter.
struct FormatDeleter {
    void operator()(AVFormatContext* format) const { ff().avformat_close_input(&format); }
};
struct CodecDeleter {
    void operator()(AVCodecContext* codec) const { ff().avcodec_free_context(&codec); }
};
struct ResamplerDeleter {
    void operator()(SwrContext* swr) const { ff().swr_free(&swr); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { ff().av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { ff().av_packet_free(&packet); }
};

// One decoding run: the FFmpeg objects and the growing output.
class Decoding {
public:
    Decoding(const PcmFormat& format, std::vector<int16_t>& out) : m_format(format), m_out(out)
    {
        // Counted in frames, one sample for each channel, so the limit in seconds holds for any
        // channel count.
        m_maxFrames = static_cast<size_t>(SoundDecoder::kMaxSeconds * format.sampleRate);
    }

    bool run(const std::vector<uint8_t>& bytes, std::string& error)
    {
        // Stops at the first step that fails, so the error text is that step's own.
        if (!open(bytes, error) || !findStream(error) || !openCodec(error) || !openResampler(error)) {
            return false;
        }
        return decodeAll(error);
    }

private:
    bool open(const std::vector<uint8_t>& bytes, std::string& error)
    {
        m_reader.data = bytes.data();
        m_reader.size = static_cast<int64_t>(bytes.size());
        auto* buffer = static_cast<uint8_t*>(ff().av_malloc(kIoBufferSize));
        if (buffer == nullptr) {
            error = "out of memory";
            return false;
        }
        // The context keeps the address of m_reader, so this object must stay in place while it is
        // in use. On success the buffer belongs to the context; on failure it is still ours to
        // free.
        m_io.reset(ff().avio_alloc_context(buffer, kIoBufferSize, 0, &m_reader, readPacket, nullptr, seekTo));
        if (!m_io) {
            ff().av_free(buffer);
            error = "out of memory";
            return false;
        }
        AVFormatContext* format = ff().avformat_alloc_context();
        if (format == nullptr) {
            error = "out of memory";
            return false;
        }
        // Set before opening, so FFmpeg reads through our callbacks and needs no file name. The
        // custom I/O flag leaves the I/O context for IoDeleter to free.
        format->pb = m_io.get();
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        int result = ff().avformat_open_input(&format, nullptr, nullptr, nullptr);
        if (result < 0) {
            // avformat_open_input frees the context on failure.
            error = "not a sound file (" + errorText(result) + ")";
            return false;
        }
        // Ownership starts only after success: held earlier, a failed open would lead to a second
        // free.
        m_formatContext.reset(format);
        // Reads ahead into the data, since some formats do not state all stream parameters in
        // their header.
        result = ff().avformat_find_stream_info(format, nullptr);
        if (result < 0) {
            error = "no stream information (" + errorText(result) + ")";
            return false;
        }
        return true;
    }

    bool findStream(std::string& error)
    {
        m_stream = ff().av_find_best_stream(m_formatContext.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (m_stream < 0) {
            error = "no audio stream";
            return false;
        }
        return true;
    }

    bool openCodec(std::string& error)
    {
        const AVCodecParameters* parameters = m_formatContext->streams[m_stream]->codecpar;
        const AVCodec* codec = ff().avcodec_find_decoder(parameters->codec_id);
        if (codec == nullptr) {
            error = "no decoder for this audio";
            return false;
        }
        m_codec.reset(ff().avcodec_alloc_context3(codec));
        if (!m_codec || ff().avcodec_parameters_to_context(m_codec.get(), parameters) < 0) {
            error = "decoder set-up failed";
            return false;
        }
        int result = ff().avcodec_open2(m_codec.get(), codec, nullptr);
        if (result < 0) {
            error = "decoder cannot open (" + errorText(result) + ")";
            return false;
        }
        if (m_codec->sample_rate <= 0) {
            error = "no sample rate";
            return false;
        }
        return true;
    }

    bool openResampler(std::string& error)
    {
        // Some files give a channel count but no speaker order, which the resampler needs to map
        // channels. Two unordered channels become plain stereo, and a missing count is taken as
        // mono.
        if (m_codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || m_codec->ch_layout.nb_channels <= 0) {
            int channels = m_codec->ch_layout.nb_channels > 0 ? m_codec->ch_layout.nb_channels : 1;
            ff().av_channel_layout_uninit(&m_codec->ch_layout);
            ff().av_channel_layout_default(&m_codec->ch_layout, channels);
        }
        AVChannelLayout outLayout;
        ff().av_channel_layout_default(&outLayout, m_format.channels);
        SwrContext* swr = nullptr;
        int result =
            ff().swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_S16, m_format.sampleRate, &m_codec->ch_layout,
                                     m_codec->sample_fmt, m_codec->sample_rate, 0, nullptr);
        ff().av_channel_layout_uninit(&outLayout);
        // Owned before the result is tested, so every return path frees it.
        m_resampler.reset(swr);
        if (result >= 0 && m_codec->ch_layout.nb_channels == 1) {
            // A mono sound plays at its own loudness on every side, not 3 dB down.
            std::vector<double> toEverySide(static_cast<size_t>(m_format.channels), 1.0);
            // The matrix has one row for each output channel and one column for the single input;
            // for stereo output it is {1, 1}. It has to be set before swr_init.
            ff().swr_set_matrix(swr, toEverySide.data(), 1);
        }
        if (result < 0 || ff().swr_init(swr) < 0) {
            error = "cannot convert this audio";
            return false;
        }
        return true;
    }

    bool decodeAll(std::string& error)
    {
        std::unique_ptr<AVPacket, PacketDeleter> packet(ff().av_packet_alloc());
        std::unique_ptr<AVFrame, FrameDeleter> frame(ff().av_frame_alloc());
        if (!packet || !frame) {
            error = "out of memory";
            return false;
        }
        // A read error ends the loop just as the end of the file does, and what was decoded until
        // then is kept.
        while (!m_full && ff().av_read_frame(m_formatContext.get(), packet.get()) >= 0) {
            if (packet->stream_index == m_stream) {
                // A damaged packet is skipped; the rest of the file still plays.
                if (ff().avcodec_send_packet(m_codec.get(), packet.get()) >= 0) {
                    receiveFrames(frame.get());
                }
            }
            // Needed for packets of other streams too, since each read fills the packet with a new
            // reference.
            ff().av_packet_unref(packet.get());
        }
        // The null packet tells the decoder that no more input comes, so it gives up the frames it
        // still holds. Only after those can the empty convert call fetch the resampler's tail; in
        // another order the end of the sound would be lost.
        ff().avcodec_send_packet(m_codec.get(), nullptr);
        receiveFrames(frame.get());
        convert(nullptr, 0);
        if (m_out.empty()) {
            error = "no samples decoded";
            return false;
        }
        if (m_full) {
            log("SoundDecoder: sound longer than %.0f s, the rest is left out", SoundDecoder::kMaxSeconds);
        }
        return true;
    }

    void receiveFrames(AVFrame* frame)
    {
        // Ends when the decoder wants another packet, has been drained or reports an error. One
        // packet may yield no frame or several.
        while (ff().avcodec_receive_frame(m_codec.get(), frame) >= 0) {
            // extended_data also covers planar audio with more channels than the frame's fixed
            // data array can point to.
            convert(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            ff().av_frame_unref(frame);
        }
    }

    void convert(const uint8_t** input, int inputFrames)
    {
        if (m_full) {
            return;
        }
        // An upper bound that includes samples the resampler still holds. Going from 24000 to
        // 48000 Hz, 1024 frames need room for at least 2048, and the vector is cut back below to
        // what was really produced.
        int room = ff().swr_get_out_samples(m_resampler.get(), inputFrames);
        if (room <= 0) {
            return;
        }
        size_t channels = static_cast<size_t>(m_format.channels);
        size_t start = m_out.size();
        m_out.resize(start + static_cast<size_t>(room) * channels);
        auto* target = reinterpret_cast<uint8_t*>(m_out.data() + start);
        int produced = ff().swr_convert(m_resampler.get(), &target, room, input, inputFrames);
        // A failed conversion returns a negative number, which counts as zero, so the vector
        // returns to its earlier length.
        m_out.resize(start + static_cast<size_t>(std::max(produced, 0)) * channels);
        if (m_out.size() / channels >= m_maxFrames) {
            m_out.resize(m_maxFrames * channels);
            // Stops the packet loop and turns later convert calls into no-ops, so the frames
            // drained at the end cannot pass the limit.
            m_full = true;
        }
    }

    PcmFormat m_format;
    std::vector<int16_t>& m_out;
    size_t m_maxFrames = 0;
    bool m_full = false;
    MemoryReader m_reader;
    int m_stream = -1;
    // Members go bottom-up: the format context is closed before its I/O context is freed.
    std::unique_ptr<AVIOContext, IoDeleter> m_io;
    std::unique_ptr<AVFormatContext, FormatDeleter> m_formatContext;
    std::unique_ptr<AVCodecContext, CodecDeleter> m_codec;
    std::unique_ptr<SwrContext, ResamplerDeleter> m_resampler;
};

} // namespace

bool SoundDecoder::decode(const std::vector<uint8_t>& bytes, const PcmFormat& format, std::vector<int16_t>& out,
                          std::string& error)
{
    out.clear();
    if (bytes.empty()) {
        error = "empty file";
        return false;
    }
    if (format.sampleRate <= 0 || format.channels <= 0) {
        error = "bad output format";
        return false;
    }
    // Must come before any use of ff(), which dereferences the table without a test.
    if (FfmpegLibrary::get() == nullptr) {
        error = "the FFmpeg libraries cannot be loaded";
        return false;
    }
    // This setting holds for the whole process. FFmpeg prints nothing itself, and failures reach
    // the caller through the error text.
    ff().av_log_set_level(AV_LOG_QUIET);
    Decoding decoding(format, out);
    if (!decoding.run(bytes, error)) {
        out.clear();
        return false;
    }
    return true;
}

} // namespace engine
