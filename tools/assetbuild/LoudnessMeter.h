// Loudness of a mono sound by EBU R128 (integrated loudness and true peak, FFmpeg's ebur128 filter),
// and FFmpeg's look-ahead limiter for a sound whose peaks stand in the way of its loudness target.
#pragma once

#include <string>
#include <vector>

namespace assetbuild {

struct Loudness {
    double integrated = -70; // LUFS; -70 for silence
    double truePeak = -100;  // dBTP
};

class LoudnessMeter {
public:
    // Shorter sounds are measured as if followed by silence up to one 400 ms gating block, so a
    // click counts as its energy spread over that block. Throws std::runtime_error on an FFmpeg fault.
    static Loudness measure(const std::vector<float>& samples, int sampleRate);

    // Holds sample peaks at or under `ceiling` (linear) with a short look-ahead, time-aligned with
    // the input and of the same length.
    static std::vector<float> limit(const std::vector<float>& samples, int sampleRate, double ceiling);
};

} // namespace assetbuild
