/*
 * Feeds SoundDecoder::decode with sounds made on the spot and checks the 16-bit interleaved
 * samples that come back. Since the tone's length and level are known, the checks need no
 * reference recording: the sample count divided by channels and rate gives the duration, and peak
 * gives the level. Input that cannot be decoded has to return false, leave the output empty and
 * fill in an error text.
 */
#include <gtest/gtest.h>

#include "SoundFixtures.h"
#include "ToneEncoder.h"
#include "engine/audio/SoundDecoder.h"

#include <algorithm>
#include <cstdlib>

namespace {

using engine::PcmFormat;
using engine::SoundDecoder;

// Widens each sample to int before taking its magnitude, so -32768 yields 32768, which int16_t
// cannot hold. An empty vector gives 0.
int peak(const std::vector<int16_t>& samples)
{
    int best = 0;
    for (int16_t s : samples) {
        best = std::max(best, std::abs(static_cast<int>(s)));
    }
    return best;
}

struct WavCase {
    int rate;
    int channels;
    double seconds;
    PcmFormat target;
};

TEST(SoundDecoder, WavIsConvertedToTheMixerRateAndChannels)
{
    const WavCase cases[] = {
        {44100, 2, 0.25, {44100, 2}},
        {22050, 1, 0.5, {44100, 2}},
        {48000, 2, 0.2, {22050, 1}},
        {8000, 1, 1.0, {48000, 2}},
    };
    for (const WavCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz x" + std::to_string(c.channels));
        std::vector<int16_t> out;
        std::string error;
        // ASSERT ends the whole test on a failed decode, as the checks below would only measure an
        // empty or partial buffer.
        ASSERT_TRUE(SoundDecoder::decode(soundfixtures::sineWav(c.rate, c.channels, c.seconds), c.target, out, error))
            << error;
        ASSERT_EQ(out.size() % static_cast<size_t>(c.target.channels), 0u);
        double frames = static_cast<double>(out.size()) / c.target.channels;
        // The slack is 2% of a second of output whatever the clip's length: 0.25 s at 44100 Hz
        // expects 11025 frames, give or take 882.
        EXPECT_NEAR(frames, c.seconds * c.target.sampleRate, 0.02 * c.target.sampleRate);
        // A tone at half scale stays near half scale after resampling.
        EXPECT_NEAR(peak(out), 16384, 1200);
        if (c.target.channels == 2) {
            // Samples 200 and 201 are the left and right of frame 100. The stereo source passes
            // too, because sineWav writes the same value to each channel.
            EXPECT_EQ(out[200], out[201]) << "a mono source lands on both sides alike";
        }
    }
}

TEST(SoundDecoder, CompressedFormatsOfTheGameDecode)
{
    soundfixtures::ScratchDir dir("mellivo-decoder");
    for (const char* container : {"mp3", "m4a"}) {
        SCOPED_TRACE(container);
        std::string path = (dir.path() / (std::string("tone.") + container)).string();
        std::string error;
        ASSERT_TRUE(soundfixtures::encodeTone(path, container, 44100, 0.5, error)) << error;
        std::vector<int16_t> out;
        ASSERT_TRUE(SoundDecoder::decode(soundfixtures::readFile(path), {44100, 2}, out, error)) << error;
        double seconds = static_cast<double>(out.size()) / 2 / 44100;
        // Encoders pad a little at either end.
        EXPECT_GT(seconds, 0.45);
        EXPECT_LT(seconds, 0.65);
        // The bound sits well below the tone's 16384 because lossy coding changes the peak.
        EXPECT_GT(peak(out), 12000);
    }
}

TEST(SoundDecoder, DamagedInputFailsCleanly)
{
    std::vector<uint8_t> wav = soundfixtures::sineWav(22050, 1, 0.1);
    // 44 bytes are the RIFF, fmt and data headers that sineWav writes, so the data chunk still
    // announces samples but none follow.
    std::vector<uint8_t> headerOnly(wav.begin(), wav.begin() + 44);
    std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'};
    std::vector<uint8_t> noise(4096);
    for (size_t i = 0; i < noise.size(); ++i) {
        // Computed rather than random, so each run decodes the same bytes.
        noise[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    }
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"empty", {}}, {"header without samples", headerOnly}, {"text", text}, {"noise", noise}};
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // Filled beforehand, so the emptiness check shows that a failed decode clears old
        // contents.
        std::vector<int16_t> out = {1, 2, 3};
        std::string error;
        EXPECT_FALSE(SoundDecoder::decode(bytes, {44100, 2}, out, error));
        EXPECT_TRUE(out.empty());
        EXPECT_FALSE(error.empty());
    }
}

TEST(SoundDecoder, TruncatedFileKeepsWhatWasThere)
{
    std::vector<uint8_t> wav = soundfixtures::sineWav(44100, 1, 0.5);
    wav.resize(44 + 44100); // a quarter second of the half second
    std::vector<int16_t> out;
    std::string error;
    ASSERT_TRUE(SoundDecoder::decode(wav, {44100, 1}, out, error)) << error;
    EXPECT_NEAR(static_cast<double>(out.size()), 22050.0, 600.0);
}

} // namespace
