// Short sounds made by the tests themselves: a sine tone written as a 16-bit PCM WAV file,
// a scratch directory that the audio engine reads them from, and a check of a music start.
#pragma once

#include <gtest/gtest.h>

#include "engine/audio/AudioEngine.h"

#include <chrono>
#include <functional>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace soundfixtures {

inline void putLE(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// A WAV file of a sine tone; amplitude is a fraction of full scale.
inline std::vector<uint8_t> sineWav(int rate, int channels, double seconds, double hertz = 440.0,
                                    double amplitude = 0.5)
{
    auto frames = static_cast<uint32_t>(rate * seconds);
    uint32_t dataBytes = frames * static_cast<uint32_t>(channels) * 2;
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    putLE(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLE(out, 16, 4);
    putLE(out, 1, 2);
    putLE(out, static_cast<uint32_t>(channels), 2);
    putLE(out, static_cast<uint32_t>(rate), 4);
    putLE(out, static_cast<uint32_t>(rate * channels * 2), 4);
    putLE(out, static_cast<uint32_t>(channels * 2), 2);
    putLE(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    putLE(out, dataBytes, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        double value = amplitude * 32767.0 * std::sin(2.0 * M_PI * hertz * i / rate);
        auto sample = static_cast<uint16_t>(static_cast<int16_t>(std::lround(value)));
        for (int c = 0; c < channels; ++c) {
            putLE(out, sample, 2);
        }
    }
    return out;
}

inline void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh directory under the system's temporary folder, removed with the object.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& name)
        : m_path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid())))
    {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~ScratchDir() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Runs the step and checks that the music it started began at its start. The mixer thread goes
// on while the step runs (decoding a loop takes a while), so the music can be no further on than
// the time the step took plus the blocks the mixer may take at once; resumed music, or a position
// not set back, would be ahead of that.
inline void expectMusicStartsFromTheBeginning(const std::function<void()>& step)
{
    constexpr double kMixerBlockSeconds = 1024.0 / 44100.0;
    auto start = std::chrono::steady_clock::now();
    step();
    double position = engine::AudioEngine::getInstance()->getBackgroundMusicPosition();
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LE(position, elapsed * 1.02 + 2 * kMixerBlockSeconds) << "the step took " << elapsed << " s";
}

} // namespace soundfixtures
