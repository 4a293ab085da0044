/*
 * Reads files as lines or raw bytes, decodes sounds through FFmpeg into samples and loudness
 * figures, and unpacks base64 and gzip data. The two unpackers are made to follow each other, with
 * the bytes from base64Decode going into gunzip. The decoders report failure as nullopt, whereas
 * the file readers return an empty result when a file cannot be opened. Between calls only
 * FFmpeg's log level and the zlib handle are kept.
 */
#include "PackReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <dlfcn.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace packtest {

std::vector<std::string> readLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // The carriage return goes before the blank test, so an empty line from a file with
        // Windows line ends is dropped too.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    }
    return lines;
}

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

namespace {

// Planar formats keep each channel in its own buffer, interleaved ones mix them in the first:
// sample 3 of channel 1 in stereo is at 3 * 2 + 1 = 7. Integer samples are scaled to the range -1
// to 1.
double sampleAt(const AVFrame* frame, int channel, int index)
{
    const bool planar = av_sample_fmt_is_planar(AVSampleFormat(frame->format));
    const int channels = frame->ch_layout.nb_channels;
    const uint8_t* data = planar ? frame->data[channel] : frame->data[0];
    const int at = planar ? index : index * channels + channel;
    switch (frame->format) {
    case AV_SAMPLE_FMT_FLT:
    case AV_SAMPLE_FMT_FLTP:
        return reinterpret_cast<const float*>(data)[at];
    case AV_SAMPLE_FMT_S16:
    case AV_SAMPLE_FMT_S16P:
        return reinterpret_cast<const int16_t*>(data)[at] / 32768.0;
    case AV_SAMPLE_FMT_S32:
    case AV_SAMPLE_FMT_S32P:
        return reinterpret_cast<const int32_t*>(data)[at] / 2147483648.0;
    default:
        // A sample format not handled above reads as silence, not as an error.
        return 0;
    }
}

} // namespace

std::optional<DecodedSound> decodeSound(const std::string& path)
{
    av_log_set_level(AV_LOG_ERROR);
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return std::nullopt;
    // Stays empty until decoding has fully succeeded. From here on there is no early return, so
    // the cleanup at the end runs on each path.
    std::optional<DecodedSound> result;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const int stream = avformat_find_stream_info(format, nullptr) >= 0
                           ? av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0)
                           : -1;
    const AVCodec* decoder = stream >= 0 ? avcodec_find_decoder(format->streams[stream]->codecpar->codec_id) : nullptr;
    if (decoder) {
        codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
    }
    if (codec && avcodec_open2(codec, decoder, nullptr) == 0) {
        DecodedSound sound;
        sound.codec = decoder->name;
        sound.container = format->iformat->name;
        sound.channels = codec->ch_layout.nb_channels;
        double sum = 0;
        int64_t frames = 0;
        bool failed = false;
        // One packet may yield no frame or several. Taking all that are ready makes room in the
        // decoder for the next packet.
        auto receive = [&] {
            while (avcodec_receive_frame(codec, frame) == 0) {
                for (int i = 0; i < frame->nb_samples; ++i)
                    sound.samples.push_back(float(sampleAt(frame, 0, i)));
                for (int i = 0; i < frame->nb_samples; ++i)
                    for (int c = 0; c < frame->ch_layout.nb_channels; ++c) {
                        const double v = sampleAt(frame, c, i);
                        sound.peak = std::max(sound.peak, std::abs(v));
                        sum += v * v;
                    }
                if (frame->nb_samples > 0) {
                    // frames is raised only after this block, so 0 here marks the first frame that
                    // holds samples.
                    if (frames == 0)
                        sound.first = sampleAt(frame, 0, 0);
                    sound.last = sampleAt(frame, 0, frame->nb_samples - 1);
                }
                frames += frame->nb_samples;
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream) {
                // One refused packet voids the whole result, though the remaining packets are
                // still read.
                failed |= avcodec_send_packet(codec, packet) < 0;
                receive();
            }
            av_packet_unref(packet);
        }
        // A null packet tells the decoder that the input is over, and it hands out the frames it
        // still holds. Without this the end of the sound could be missing from the length and the
        // last sample.
        avcodec_send_packet(codec, nullptr);
        receive();
        if (!failed && frames > 0 && codec->sample_rate > 0) {
            sound.seconds = double(frames) / codec->sample_rate;
            sound.sampleRate = codec->sample_rate;
            // The sum covers all channels while frames counts samples per channel, so the divisor
            // is their product.
            sound.rms = std::sqrt(sum / (double(frames) * std::max(1, sound.channels)));
            result = sound;
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return result;
}

// Whitespace and "=" are skipped wherever they stand, so text wrapped over several lines decodes.
// Any other foreign character gives nullopt.
std::optional<std::string> base64Decode(const std::string& text)
{
    std::string out;
    uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == '+')
            value = 62;
        else if (c == '/')
            value = 63;
        else if (c == '=' || std::isspace(static_cast<unsigned char>(c)))
            continue;
        else
            return std::nullopt;
        // Each character adds six bits and a byte leaves once eight are waiting. For "TQ==" the
        // values 19 and 16 make 1232 in twelve bits; shifted right by 4 that is 77, the letter M,
        // and the four left over are dropped.
        buffer = (buffer << 6) | uint32_t(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((buffer >> bits) & 0xff);
        }
    }
    return out;
}

namespace {

// zlib's inflate, taken from the system library at run time: the test executables link no zlib.
using InflateInit2 = decltype(&inflateInit2_);
using Inflate = decltype(&inflate);
using InflateEnd = decltype(&inflateEnd);

} // namespace

std::optional<std::string> gunzip(const std::string& bytes)
{
    // A gzip stream has at least a 10-byte header and an 8-byte trailer, and starts with these two
    // bytes.
    if (bytes.size() < 18 || uint8_t(bytes[0]) != 0x1f || uint8_t(bytes[1]) != 0x8b)
        return std::nullopt;
    // Opened on the first call and kept for the life of the process; a failed attempt is
    // remembered as well.
    static void* zlib = dlopen("libz.so.1", RTLD_NOW);
    if (!zlib)
        return std::nullopt;
    auto init = reinterpret_cast<InflateInit2>(dlsym(zlib, "inflateInit2_"));
    auto step = reinterpret_cast<Inflate>(dlsym(zlib, "inflate"));
    auto end = reinterpret_cast<InflateEnd>(dlsym(zlib, "inflateEnd"));
    if (!init || !step || !end)
        return std::nullopt;
    z_stream stream{};
    // 15 is the largest window and the added 16 asks for the gzip wrapper. Version and structure
    // size are passed by hand because the usual inflateInit2 macro, which fills them in, cannot be
    // looked up by name.
    if (init(&stream, 15 + 16, ZLIB_VERSION, int(sizeof(z_stream))) != Z_OK)
        return std::nullopt;
    std::string out;
    char chunk[16384];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = unsigned(bytes.size());
    int status = 0;
    do {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        status = step(&stream, Z_NO_FLUSH);
        // Appended before the status is tested, so the final, partly filled chunk is kept.
        out.append(chunk, sizeof chunk - stream.avail_out);
    } while (status == Z_OK);
    end(&stream);
    // Input that breaks off early or is damaged leaves the loop with another status, and the
    // partial output is discarded.
    if (status != Z_STREAM_END)
        return std::nullopt;
    return out;
}

} // namespace packtest
