// Measures the built pack's sounds as a listener meets them: every sound's loudness against its
// target, and the music's loop point, where the end of the file runs into its start.
#include "LoudnessMeter.h"
#include "PackReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace packtest;

namespace {

const std::string kPack = MELLIVO_ASSET_DIR;

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

double rmsDb(const std::vector<float>& samples, size_t from, size_t count)
{
    double sum = 0;
    for (size_t i = 0; i < count; ++i) {
        const double v = samples[(from + i) % samples.size()];
        sum += v * v;
    }
    return 10 * std::log10(std::max(sum / double(count), 1e-12));
}

} // namespace

// Effects share one loudness, music and loops sit a few LU under them, no true peak reaches -1 dBTP.
TEST(PackSounds, EverySoundIsAtItsLoudnessTarget)
{
    struct Target {
        const char* kind;
        double lufs;
    };
    constexpr Target kEffect{"effect", -18.0};
    constexpr Target kLoop{"music or loop", -22.0};
    struct Looping {
        const char* path;
    };
    constexpr Looping kLoops[] = {{"Sounds/1_BGM.mp3"}, {"Sounds/27_beesound.mp3"}};

    int measured = 0;
    for (const auto& path : readLines(std::string(MELLIVO_SOURCE_DIR) + "/assets/manifest.txt")) {
        if (!endsWith(path, ".mp3") && !endsWith(path, ".m4a"))
            continue;
        Target target = kEffect;
        for (const auto& loop : kLoops)
            if (path == loop.path)
                target = kLoop;
        const auto sound = decodeSound(kPack + "/" + path);
        ASSERT_TRUE(sound) << path;
        const auto loudness = assetbuild::LoudnessMeter::measure(sound->samples, sound->sampleRate);
        EXPECT_NEAR(loudness.integrated, target.lufs, 1.0) << path << " (" << target.kind << ")";
        EXPECT_LT(loudness.truePeak, -1.0) << path;
        ++measured;
    }
    EXPECT_EQ(measured, 48);
}

// The file's end runs into its start as one bar runs into the next: sound on both sides, no
// sample jump larger than the music makes nearby, and the level across the join that of around it.
TEST(PackSounds, MusicLoopPointHasNoGapNoClickAndNoStep)
{
    const auto music = decodeSound(kPack + "/Sounds/1_BGM.mp3");
    ASSERT_TRUE(music);
    const auto& s = music->samples;
    ASSERT_GE(music->seconds, 60.0) << "at least a minute before it repeats";
    const size_t n = s.size();
    const size_t window = size_t(0.05 * music->sampleRate);
    const double whole = rmsDb(s, 0, n);
    const double tail = rmsDb(s, n - window, window);
    const double head = rmsDb(s, 0, window);
    EXPECT_GT(tail, whole - 10) << "the last 50 ms fall silent";
    EXPECT_GT(head, whole - 10) << "the first 50 ms are silent";

    double largestStep = 0;
    for (size_t i = n - window; i + 1 < n + window; ++i)
        if (i + 1 != n)
            largestStep = std::max(largestStep, double(std::abs(s[(i + 1) % n] - s[i % n])));
    const double joinStep = std::abs(s[0] - s[n - 1]);
    EXPECT_LE(joinStep, largestStep) << "a click where the loop turns";

    // Momentary level (400 ms) across the join against the 4 s around it, both read round the loop.
    const size_t moment = size_t(0.4 * music->sampleRate), around = size_t(4.0 * music->sampleRate);
    const double across = rmsDb(s, n - moment / 2, moment);
    const double nearby = rmsDb(s, n - around / 2, around);
    EXPECT_NEAR(across, nearby, 1.0) << "the level steps at the loop point";
    std::printf("music %.1f s: last 50 ms %.1f dB, first %.1f dB (whole %.1f); join step %.4f (largest near it %.4f); "
                "across the join %.1f dB, around it %.1f dB\n",
                music->seconds, tail, head, whole, joinStep, largestStep, across, nearby);
}
