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

namespace {

// The shape of a noise sound over time: loudness in 5 ms frames, the bursts it falls into, and
// how bright it is (zero crossings a sample: a hiss crosses often, a low swish seldom).
struct NoiseShape {
    int bursts = 0;
    double brightness = 0;      // over the whole sound
    double earlyBrightness = 0; // first third of the loud part
    double lateBrightness = 0;  // last third of the loud part
    double swell = 0;           // dB: loudness of the loud part's last third over its first third
    double stopMs = 0;          // from the loud part's last loud frame to quiet
};

NoiseShape shapeOf(const std::vector<float>& s, int rate)
{
    const size_t frame = size_t(rate / 200);
    std::vector<double> level;
    for (size_t at = 0; at + frame <= s.size(); at += frame) {
        double sum = 0;
        for (size_t i = 0; i < frame; ++i)
            sum += double(s[at + i]) * s[at + i];
        level.push_back(std::sqrt(sum / double(frame)));
    }
    const double loudest = *std::max_element(level.begin(), level.end());
    NoiseShape shape;
    // A burst starts where the level rises over a tenth of the loudest after 10 ms under it.
    int quiet = 2;
    size_t first = level.size(), last = 0;
    for (size_t i = 0; i < level.size(); ++i) {
        if (level[i] > loudest * 0.1) {
            if (quiet >= 2)
                ++shape.bursts;
            quiet = 0;
            first = std::min(first, i);
            last = i;
        } else {
            ++quiet;
        }
    }
    auto crossings = [&](size_t from, size_t to) {
        int count = 0;
        for (size_t i = from * frame + 1; i < to * frame && i < s.size(); ++i)
            count += (s[i - 1] < 0) != (s[i] < 0);
        return double(count) / double(std::max<size_t>(1, to * frame - from * frame));
    };
    auto meanLevel = [&](size_t from, size_t to) {
        double sum = 0;
        for (size_t i = from; i < to; ++i)
            sum += level[i] * level[i];
        return 10 * std::log10(sum / double(std::max<size_t>(1, to - from)) + 1e-12);
    };
    const size_t third = std::max<size_t>(1, (last - first + 1) / 3);
    shape.brightness = crossings(first, last + 1);
    shape.earlyBrightness = crossings(first, first + third);
    shape.lateBrightness = crossings(last + 1 - third, last + 1);
    shape.swell = meanLevel(last + 1 - third, last + 1) - meanLevel(first, first + third);
    size_t end = last;
    while (end > first && level[end] < loudest * 0.5)
        --end;
    shape.stopMs = double(last - end) * 5.0;
    return shape;
}

} // namespace

// The four noise sounds each keep a shape of their own, so none needs its picture to be known:
// the spray a bright hiss that swells and stops dead, the paper many short bursts, the brush a
// few soft low strokes, the page one whoosh that rises in pitch and then snaps.
TEST(PackSounds, NoiseSoundsEachHaveTheirOwnShape)
{
    struct Expected {
        const char* path;
        int fewestBursts, mostBursts;
        double darkest, brightest; // brightness bounds
        double leastSwell;         // dB
        double longestStopMs;
        bool rises; // the late part brighter than the early part by a third
    };
    constexpr double kAny = 1e9;
    constexpr Expected kSounds[] = {
        {"Sounds/36_spray.mp3", 1, 2, 0.25, 1.0, 4.0, 20, false},
        {"Sounds/41_paper.mp3", 5, 12, 0.12, 1.0, -kAny, kAny, false},
        {"Sounds/44_brush.mp3", 3, 4, 0.0, 0.08, -kAny, kAny, false},
        {"Sounds/46_pageturn.m4a", 1, 2, 0.0, 1.0, 3.0, kAny, true},
    };
    for (const auto& expected : kSounds) {
        const auto sound = decodeSound(kPack + "/" + expected.path);
        ASSERT_TRUE(sound) << expected.path;
        const NoiseShape shape = shapeOf(sound->samples, sound->sampleRate);
        std::printf("%s: %d bursts, brightness %.3f (early %.3f, late %.3f), swell %.1f dB, stop %.0f ms\n",
                    expected.path, shape.bursts, shape.brightness, shape.earlyBrightness, shape.lateBrightness,
                    shape.swell, shape.stopMs);
        EXPECT_GE(shape.bursts, expected.fewestBursts) << expected.path;
        EXPECT_LE(shape.bursts, expected.mostBursts) << expected.path;
        EXPECT_GE(shape.brightness, expected.darkest) << expected.path;
        EXPECT_LE(shape.brightness, expected.brightest) << expected.path;
        EXPECT_GE(shape.swell, expected.leastSwell) << expected.path;
        EXPECT_LE(shape.stopMs, expected.longestStopMs) << expected.path;
        if (expected.rises) {
            EXPECT_GE(shape.lateBrightness, shape.earlyBrightness * 4 / 3) << expected.path;
        }
    }
}
