// Turns the bytes of a sound file (any container and codec FFmpeg reads: MP3, M4A, WAV, ...)
// into interleaved signed 16-bit PCM at the rate and channel count the mixer plays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct PcmFormat {
    int sampleRate = 44100;
    int channels = 2;
};

class SoundDecoder {
public:
    // Longest sound kept in memory; a longer file is cut here (and the cut is logged).
    static constexpr double kMaxSeconds = 600.0;

    // Decodes the whole file held in `bytes`. On success `out` holds the samples and true is
    // returned; on failure `error` says why and `out` is empty.
    static bool decode(const std::vector<uint8_t>& bytes, const PcmFormat& format, std::vector<int16_t>& out,
                       std::string& error);
};

} // namespace engine
