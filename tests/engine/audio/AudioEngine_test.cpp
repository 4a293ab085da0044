/*
 * Drives the audio engine through its public calls with small sound files written to a scratch
 * directory. The engine is a singleton whose mixer runs on a thread of its own, so the fixture
 * ends it before and after a test, and what takes time is polled with a time limit. Most tests ask
 * the engine for its own state. Two others switch SDL to its disk driver, which writes the mix to
 * a file, and measure the samples; for these the environment has to be set before the engine
 * starts again.
 */
#include <gtest/gtest.h>

#include "SoundFixtures.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SoundDecoder.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

using engine::AudioEngine;
using engine::LogRing;

// Waits (a bounded time) for a condition that the audio thread makes true.
bool waitFor(const std::function<bool()>& condition, double seconds = 2.0)
{
    // The steady clock does not jump when the system time is changed, so the limit holds.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last look after the deadline: the condition may have come true during the final sleep,
    // and with a limit of 0 seconds it is still tried once.
    return condition();
}

class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ends whatever an earlier test left running in the shared engine. The volumes are set
        // back as well, since several tests change them.
        audio()->end();
        audio()->setBackgroundMusicVolume(1.0f);
        audio()->setEffectsVolume(1.0f);
        engine::FileUtils::getInstance()->setAssetRoot(m_dir.path().string());
        // The lengths matter: 2 s is long enough to be still sounding when a test looks, and 0.05
        // s is over quickly. broken.mp3 does exist, so it fails in decoding and not in being
        // found.
        soundfixtures::writeFile(m_dir.path() / "Sounds/long.wav", soundfixtures::sineWav(22050, 1, 2.0));
        soundfixtures::writeFile(m_dir.path() / "Sounds/other.wav", soundfixtures::sineWav(22050, 1, 2.0, 660.0));
        soundfixtures::writeFile(m_dir.path() / "Sounds/blip.wav", soundfixtures::sineWav(22050, 1, 0.05));
        soundfixtures::writeFile(m_dir.path() / "Sounds/broken.mp3", {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 9, 'x'});
    }
    void TearDown() override { audio()->end(); }
    static AudioEngine* audio() { return AudioEngine::getInstance(); }

    // A member, so it exists before SetUp asks for its path and is destroyed after TearDown has
    // ended the engine.
    soundfixtures::ScratchDir m_dir{"mellivo-audio"};
};

TEST_F(AudioEngineTest, MusicPlaysPausesResumesAndStops)
{
    ASSERT_TRUE(audio()->isAudioAvailable());
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    audio()->playBackgroundMusic("Sounds/long.wav", true);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(audio()->getBackgroundMusicPath(), "Sounds/long.wav");

    audio()->pauseBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    audio()->resumeBackgroundMusic();
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());

    // Another file replaces the music; effects never take the music's channel.
    audio()->playBackgroundMusic("Sounds/other.wav", true);
    EXPECT_EQ(audio()->getBackgroundMusicPath(), "Sounds/other.wav");
    // Forty plays of a 2 s file overlap and press for channels. What the calls return is left
    // unchecked, because the point is only that the music goes on.
    for (int i = 0; i < 40; ++i) {
        audio()->playEffect("Sounds/long.wav", false);
    }
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());

    // false silences the music but keeps its path; true, below, lets go of the file too, and the
    // path becomes empty.
    audio()->stopBackgroundMusic(false);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(audio()->getBackgroundMusicPath(), "Sounds/other.wav");
    audio()->stopBackgroundMusic(true);
    EXPECT_EQ(audio()->getBackgroundMusicPath(), "");
}

// What happens to the music while the device is held decides how it sounds on release.
TEST_F(AudioEngineTest, MusicAskedForWhileTheDeviceIsHeldStartsOnRelease)
{
    // whileHeld runs between holding and releasing the device; playing and path are what the
    // engine must report after the release.
    struct Case {
        const char* name;
        std::function<void()> whileHeld;
        bool playing;
        const char* path;
    };
    const Case cases[] = {
        {"played", [] { audio()->playBackgroundMusic("Sounds/long.wav", true); }, true, "Sounds/long.wav"},
        {"played, paused",
         [] {
             audio()->playBackgroundMusic("Sounds/long.wav", true);
             audio()->pauseBackgroundMusic();
         },
         false, "Sounds/long.wav"},
        {"paused, resumed",
         [] {
             audio()->playBackgroundMusic("Sounds/long.wav", true);
             audio()->pauseBackgroundMusic();
             audio()->resumeBackgroundMusic();
         },
         true, "Sounds/long.wav"},
        {"replaced",
         [] {
             audio()->playBackgroundMusic("Sounds/long.wav", true);
             audio()->playBackgroundMusic("Sounds/other.wav", true);
         },
         true, "Sounds/other.wav"},
        {"stopped and released",
         [] {
             audio()->playBackgroundMusic("Sounds/long.wav", true);
             audio()->stopBackgroundMusic(true);
         },
         false, ""},
        {"broken", [] { audio()->playBackgroundMusic("Sounds/broken.mp3", true); }, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from an ended engine, so neither music nor a path from the row before
        // can pass for its result.
        audio()->end();
        audio()->holdDevice();
        c.whileHeld();
        // Holds for every row, also for those that asked for music: the request is noted but is
        // not reported as playing until the release.
        EXPECT_FALSE(audio()->isBackgroundMusicPlaying()) << "nothing sounds while held";
        audio()->releaseDevice();
        EXPECT_FALSE(audio()->isDeviceHeld());
        EXPECT_EQ(audio()->isBackgroundMusicPlaying(), c.playing);
        EXPECT_EQ(audio()->getBackgroundMusicPath(), c.path);
    }

    // An effect cannot wait: it opens the device and the held music starts with it.
    audio()->end();
    audio()->holdDevice();
    audio()->playBackgroundMusic("Sounds/long.wav", true);
    // No explicit release follows: the effect itself must end the hold, and the music asked for
    // earlier has to start along with it.
    unsigned int blip = audio()->playEffect("Sounds/blip.wav", false);
    EXPECT_NE(blip, AudioEngine::kNoEffect);
    EXPECT_FALSE(audio()->isDeviceHeld());
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
}

TEST_F(AudioEngineTest, MusicPositionAdvancesHoldsWhilePausedAndRestartsAtZero)
{
    audio()->playBackgroundMusic("Sounds/long.wav", true);
    // The position moves only as the audio thread consumes sound, so it is polled. An ASSERT,
    // because without any progress the pause below would prove nothing.
    ASSERT_TRUE(waitFor([] { return audio()->getBackgroundMusicPosition() > 0.1; }));
    audio()->pauseBackgroundMusic();
    double paused = audio()->getBackgroundMusicPosition();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // If the music ran on, the 100 ms of sleep would add 0.1 s. The margin of 0.03 is well below
    // that but allows for a block still under way when the pause came.
    EXPECT_NEAR(audio()->getBackgroundMusicPosition(), paused, 0.03);
    audio()->resumeBackgroundMusic();
    EXPECT_TRUE(waitFor([&] { return audio()->getBackgroundMusicPosition() > paused + 0.05; }));
    // Playing again starts from the beginning.
    soundfixtures::expectMusicStartsFromTheBeginning([] { audio()->playBackgroundMusic("Sounds/long.wav", true); });
}

TEST_F(AudioEngineTest, MusicWithoutLoopEndsAndLoopingMusicGoesOn)
{
    audio()->playBackgroundMusic("Sounds/blip.wav", false);
    // Without looping the engine must notice the end by itself; nobody calls stop here.
    EXPECT_TRUE(waitFor([] { return !audio()->isBackgroundMusicPlaying(); }));
    audio()->playBackgroundMusic("Sounds/blip.wav", true);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying()) << "four times its length later";
}

TEST_F(AudioEngineTest, EffectsAreControlledByTheirOwnIds)
{
    // Two plays of one file, looped so that neither can end by itself during the checks. The ids
    // have to differ, or pausing the first would pause the second too.
    unsigned int first = audio()->playEffect("Sounds/long.wav", true);
    unsigned int second = audio()->playEffect("Sounds/long.wav", true);
    ASSERT_NE(first, AudioEngine::kNoEffect);
    ASSERT_NE(second, AudioEngine::kNoEffect);
    EXPECT_NE(first, second);
    EXPECT_TRUE(audio()->isEffectLoaded("Sounds/long.wav"));

    audio()->pauseEffect(first);
    EXPECT_FALSE(audio()->isEffectPlaying(first));
    EXPECT_TRUE(audio()->isEffectPlaying(second));
    audio()->resumeEffect(first);
    EXPECT_TRUE(audio()->isEffectPlaying(first));

    audio()->stopEffect(first);
    EXPECT_FALSE(audio()->isEffectPlaying(first));
    EXPECT_TRUE(audio()->isEffectPlaying(second));
    // A stopped id stays dead even when its channel is taken by a new effect.
    unsigned int third = audio()->playEffect("Sounds/other.wav", false);
    // Both calls use the id that was stopped before. If the new effect has got the same channel,
    // treating the id as a mere channel number would stop the wrong sound here.
    audio()->resumeEffect(first);
    audio()->stopEffect(first);
    EXPECT_TRUE(audio()->isEffectPlaying(third));
    EXPECT_FALSE(audio()->isEffectPlaying(first));
}

TEST_F(AudioEngineTest, PauseAllAndResumeAllLeaveTheMusicAlone)
{
    audio()->playBackgroundMusic("Sounds/long.wav", true);
    unsigned int loop = audio()->playEffect("Sounds/other.wav", true);
    // Not looped, but 2 s long, so it still has sound left when it is resumed a moment later.
    unsigned int once = audio()->playEffect("Sounds/long.wav", false);
    audio()->pauseAllEffects();
    EXPECT_FALSE(audio()->isEffectPlaying(loop));
    EXPECT_FALSE(audio()->isEffectPlaying(once));
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    audio()->resumeAllEffects();
    EXPECT_TRUE(audio()->isEffectPlaying(loop));
    EXPECT_TRUE(audio()->isEffectPlaying(once));
    // Effects and music are stopped separately: the music must still play after the effects have
    // gone.
    audio()->stopAllEffects();
    EXPECT_FALSE(audio()->isEffectPlaying(loop));
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
}

TEST_F(AudioEngineTest, OneShotEffectEndsAndLoopingEffectGoesOn)
{
    unsigned int once = audio()->playEffect("Sounds/blip.wav", false);
    unsigned int loop = audio()->playEffect("Sounds/blip.wav", true);
    EXPECT_TRUE(audio()->isEffectPlaying(once));
    EXPECT_TRUE(waitFor([&] { return !audio()->isEffectPlaying(once); }));
    // Four times the length of the file: a loop that ran only once or twice would have fallen
    // silent by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(audio()->isEffectPlaying(loop));
}

TEST_F(AudioEngineTest, UnloadStopsTheFileAndPreloadDecodesAhead)
{
    audio()->preloadEffect("Sounds/blip.wav");
    EXPECT_TRUE(audio()->isEffectLoaded("Sounds/blip.wav"));
    unsigned int loop = audio()->playEffect("Sounds/long.wav", true);
    unsigned int other = audio()->playEffect("Sounds/other.wav", true);
    // Unloading by path ends the sounds made from that file, even a looping one, and leaves
    // effects of other files playing.
    audio()->unloadEffect("Sounds/long.wav");
    EXPECT_FALSE(audio()->isEffectLoaded("Sounds/long.wav"));
    EXPECT_FALSE(audio()->isEffectPlaying(loop));
    EXPECT_TRUE(audio()->isEffectPlaying(other));
    // The file is decoded again on the next play.
    EXPECT_NE(audio()->playEffect("Sounds/long.wav", false), AudioEngine::kNoEffect);
}

TEST_F(AudioEngineTest, MissingOrBrokenFilesLogOnceAndStaySilent)
{
    for (const char* path : {"Sounds/nothing.mp3", "Sounds/broken.mp3"}) {
        SCOPED_TRACE(path);
        // The mark is taken anew for each path, so the count below covers this file alone.
        size_t mark = LogRing::mark();
        // Nine requests for each path, three of each kind, and just one line in the log. The
        // failure must be remembered across effects, music and preloading, or a missing sound
        // would fill the log each time it is asked for.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(audio()->playEffect(path, i == 1), AudioEngine::kNoEffect);
            audio()->playBackgroundMusic(path, true);
            audio()->preloadEffect(path);
        }
        EXPECT_EQ(LogRing::countSince(mark, path), 1u);
        EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
        EXPECT_FALSE(audio()->isEffectLoaded(path));
    }
    // Everything else still plays.
    EXPECT_NE(audio()->playEffect("Sounds/blip.wav", false), AudioEngine::kNoEffect);
    audio()->playBackgroundMusic("Sounds/long.wav", true);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
}

TEST_F(AudioEngineTest, BrokenMusicFileIsSilentAndTheNextGoodRequestPlays)
{
    audio()->playBackgroundMusic("Sounds/long.wav", true);
    audio()->playBackgroundMusic("Sounds/broken.mp3", true);
    // The old music has been given up for the new request, which cannot sound.
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    // A failed request must not block the next one, even for the file that was playing before.
    audio()->playBackgroundMusic("Sounds/long.wav", true);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
}

TEST_F(AudioEngineTest, VolumesAreClampedAndKeptWithoutADevice)
{
    // Pairs of the volume asked for and the volume kept. Values inside 0 to 1 pass unchanged, and
    // those outside end at the nearer limit: -1 becomes 0 and 7 becomes 1.
    const std::pair<float, float> cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {7.0f, 1.0f}};
    for (const auto& [asked, kept] : cases) {
        audio()->setBackgroundMusicVolume(asked);
        audio()->setEffectsVolume(asked);
        EXPECT_FLOAT_EQ(audio()->getBackgroundMusicVolume(), kept);
        EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), kept);
    }
}

TEST_F(AudioEngineTest, WithoutADeviceOneLineIsLoggedAndEverythingIsSilent)
{
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    // Copied into a string before setenv is called, since changing the variable may invalidate the
    // pointer that getenv returned. A null pointer must not reach std::string, hence the check.
    std::string saved = previous != nullptr ? previous : "";
    // A driver name that SDL does not know, so opening the device fails on any machine, with or
    // without sound hardware.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    size_t mark = LogRing::mark();
    EXPECT_FALSE(audio()->isAudioAvailable());
    audio()->playBackgroundMusic("Sounds/long.wav", true);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    unsigned int id = audio()->playEffect("Sounds/blip.wav", true);
    EXPECT_EQ(id, AudioEngine::kNoEffect);
    // Here id is kNoEffect. Callers do not check for it, so the controls have to accept it
    // quietly, and none of these calls may add a line to the log.
    audio()->pauseEffect(id);
    audio()->resumeAllEffects();
    audio()->pauseBackgroundMusic();
    audio()->resumeBackgroundMusic();
    audio()->setEffectsVolume(0.5f);
    EXPECT_EQ(LogRing::countSince(mark, "no audio device"), 1u);
    // The failed start counts until the engine is ended. Only after this, and with the driver put
    // back, can the next call look for a device again.
    audio()->end();
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    EXPECT_TRUE(audio()->isAudioAvailable()) << "a later start finds the device";
}

// The disk driver writes what the mixer produces to a file: proof that sound really comes out.
TEST_F(AudioEngineTest, SoundReachesTheOutputAtItsVolume)
{
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    std::string saved = previous != nullptr ? previous : "";
    // volume applies to the kind of sound that the case plays, music or effect; audible tells
    // whether the recording must hold a tone or pure silence.
    struct Case {
        const char* name;
        bool music;
        float volume;
        bool audible;
    };
    const Case cases[] = {
        {"effect at full volume", false, 1.0f, true},
        {"effect at volume 0", false, 0.0f, false},
        {"music at full volume", true, 1.0f, true},
        {"music at volume 0", true, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::path output = m_dir.path() / "out.raw";
        // SDL reads both variables when audio is started, so they are set first, then the running
        // engine is ended, and isAudioAvailable() below starts it with the disk driver.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
        audio()->end();
        // The kind of sound not under test stays at full volume, so a case at volume 0 also shows
        // that the two volumes are not mixed up.
        audio()->setEffectsVolume(c.music ? 1.0f : c.volume);
        audio()->setBackgroundMusicVolume(c.music ? c.volume : 1.0f);
        ASSERT_TRUE(audio()->isAudioAvailable());
        if (c.music) {
            audio()->playBackgroundMusic("Sounds/blip.wav", false);
            EXPECT_TRUE(waitFor([] { return !audio()->isBackgroundMusicPlaying(); }));
        } else {
            unsigned int id = audio()->playEffect("Sounds/blip.wav", false);
            ASSERT_NE(id, AudioEngine::kNoEffect);
            EXPECT_TRUE(waitFor([&] { return !audio()->isEffectPlaying(id); }));
        }
        // Lets a few more blocks go out, then ends the engine, so the file is no longer being
        // written when it is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        audio()->end();
        std::vector<uint8_t> bytes = soundfixtures::readFile(output);
        // 4096 bytes are 2048 samples. Without this an empty recording would pass for silence in
        // the cases at volume 0.
        ASSERT_GE(bytes.size(), 4096u);
        int loudest = 0;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            // Samples are 16 bits with the low byte first: the bytes 0x00 and 0x40 make 0x4000, or
            // 16384. The cast brings back the sign, and the loop condition leaves out an odd last
            // byte.
            auto sample = static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8));
            loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
        }
        if (c.audible) {
            // A half-scale tone peaks near 16384, so 8000 leaves a wide margin for conversion but
            // is far above noise. Silence, below, has to be exactly 0.
            EXPECT_GT(loudest, 8000) << "a half-scale tone at full volume";
        } else {
            EXPECT_EQ(loudest, 0);
        }
    }
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    unsetenv("SDL_DISKAUDIOFILE");
}

} // namespace

namespace {

// The device the mixer opened (SDL numbers opened devices from 2; the tests open only this one).
SDL_AudioDeviceID playingDevice()
{
    for (SDL_AudioDeviceID id = 2; id < 32; ++id) {
        // Only a device that is open and not paused has this status, so the engine must have
        // started its own before this is called.
        if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) {
            return id;
        }
    }
    // 0 is not the id of an opened device; the caller checks for it.
    return 0;
}

// The pack's effects, loudest sample first.
std::vector<std::string> loudestEffects(size_t count)
{
    // The peak comes first in the pair, so sorting orders by loudness and falls back on the name
    // for equal peaks. The result does not depend on the order in which the directory is read.
    std::vector<std::pair<int, std::string>> ranked;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(MELLIVO_ASSET_DIR) + "/Sounds")) {
        const std::string name = "Sounds/" + entry.path().filename().string();
        // The music and the bee loop are played by the test itself, so they must not take up
        // places among the loudest effects.
        if (name == "Sounds/1_BGM.mp3" || name == "Sounds/27_beesound.mp3") {
            continue;
        }
        std::vector<int16_t> samples;
        std::string error;
        // A file that cannot be decoded fails the test but does not end the ranking, so one run
        // names every such file.
        if (!engine::SoundDecoder::decode(soundfixtures::readFile(entry.path()), engine::PcmFormat{}, samples, error)) {
            ADD_FAILURE() << name << ": " << error;
            continue;
        }
        int peak = 0;
        for (int16_t v : samples) {
            // Widened to int first, because the magnitude of -32768 does not fit into 16 bits.
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        }
        ranked.emplace_back(peak, name);
    }
    // Sorting through reverse iterators puts the largest pair first.
    std::sort(ranked.rbegin(), ranked.rend());
    std::vector<std::string> names;
    // Returns fewer names when the pack holds fewer effects; the caller asserts the number it
    // needs.
    for (size_t i = 0; i < count && i < ranked.size(); ++i) {
        names.push_back(ranked[i].second);
    }
    return names;
}

std::vector<int16_t> samplesOf(const std::vector<uint8_t>& bytes)
{
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return samples;
}

// Index of the first sample of the first block that holds sound: where everything started.
size_t firstSoundingBlock(const std::vector<int16_t>& samples, size_t blockSamples)
{
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] != 0) {
            // Integer division rounds down to the start of the block: with blocks of 2048 samples,
            // a first sound at sample 5000 gives 4096. Sounds may open with a few zeros, and the
            // block start is the point two recordings have in common.
            return i / blockSamples * blockSamples;
        }
    }
    // A silent recording gives its full length, so the length checks in the caller fail instead of
    // zeros being measured.
    return samples.size();
}

} // namespace

// The built music, the bee loop and the eight loudest effects started in one block, recorded by
// the disk driver: no sample reaches full scale, and the music keeps its level of when it plays alone.
TEST_F(AudioEngineTest, LoudestSoundsAtOnceNeverClipAndLeaveTheMusicAtItsLevel)
{
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    std::string saved = previous != nullptr ? previous : "";
    // Replaces the scratch directory set by the fixture: this test measures the sounds that are
    // really built.
    engine::FileUtils::getInstance()->setAssetRoot(MELLIVO_ASSET_DIR);
    const std::vector<std::string> effects = loudestEffects(8);
    ASSERT_EQ(effects.size(), 8u);

    auto record = [&](bool everything) {
        std::filesystem::path output = m_dir.path() / (everything ? "all.raw" : "music.raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
        // The variables are set before the engine is ended and started again, so each recording
        // goes into a file of its own.
        audio()->end();
        // Decoding comes first and outside the lock: it takes time, and the plays below then only
        // have to start. It also gets the device opened, which playingDevice() relies on.
        audio()->preloadBackgroundMusic("Sounds/1_BGM.mp3");
        for (const auto& name : effects) {
            audio()->preloadEffect(name);
        }
        audio()->preloadEffect("Sounds/27_beesound.mp3");
        const SDL_AudioDeviceID device = playingDevice();
        EXPECT_NE(device, 0u);
        // While the lock is held SDL does not call the mixer, so everything started before the
        // unlock begins in the same block. Without it the effects would be spread over several
        // blocks and their peaks might not meet.
        SDL_LockAudioDevice(device);
        audio()->playBackgroundMusic("Sounds/1_BGM.mp3", true);
        if (everything) {
            audio()->playEffect("Sounds/27_beesound.mp3", true);
            for (const auto& name : effects) {
                EXPECT_NE(audio()->playEffect(name, false), AudioEngine::kNoEffect) << name;
            }
        }
        SDL_UnlockAudioDevice(device);
        // Longer than the half second measured below, which leaves room for silence before the
        // start.
        std::this_thread::sleep_for(std::chrono::milliseconds(900));
        audio()->end();
        return samplesOf(soundfixtures::readFile(output));
    };
    const std::vector<int16_t> alone = record(false);
    const std::vector<int16_t> mixed = record(true);
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    unsetenv("SDL_DISKAUDIOFILE");

    int loudest = 0;
    size_t fullScale = 0;
    for (int16_t v : mixed) {
        loudest = std::max(loudest, std::abs(static_cast<int>(v)));
        // Both ends of the range count, 32767 as well as -32767 and -32768. A sample there is
        // taken as clipped, and a single one fails the test.
        fullScale += std::abs(static_cast<int>(v)) >= 32767 ? 1 : 0;
    }
    EXPECT_EQ(fullScale, 0u) << "samples at full scale; loudest " << loudest;

    // The music's share of the mix: the mix projected on the music alone, over the first half
    // second (every effect still sounds); the effects do not follow the music, so they add little.
    constexpr size_t kBlock = 1024 * 2;
    // Both offsets have to name the same moment of the music, since the sums below compare the
    // recordings sample by sample.
    const size_t a = firstSoundingBlock(alone, kBlock), b = firstSoundingBlock(mixed, kBlock);
    // Half a second at 44100 frames a second with two samples a frame: 22050 * 2 = 44100 samples.
    const size_t span = 44100 / 2 * 2;
    ASSERT_LE(a + span, alone.size());
    ASSERT_LE(b + span, mixed.size());
    double dot = 0, power = 0;
    for (size_t i = 0; i < span; ++i) {
        // dot / power is the factor by which the lone music best fits into the mix. If the mix
        // held the music at half its level plus unrelated sounds, the result would be near 0.5.
        // The sums are kept in double because so many products would overflow an int.
        dot += double(mixed[b + i]) * alone[a + i];
        power += double(alone[a + i]) * alone[a + i];
    }
    // A silent music recording would make the division below meaningless.
    ASSERT_GT(power, 0.0);
    // Turns the factor into decibels: 1 gives 0 dB and 0.5 about -6 dB, which fails. The lower
    // bound of 1e-6 keeps the logarithm away from zero and negative values and reads as -120 dB.
    const double musicDb = 20 * std::log10(std::max(dot / power, 1e-6));
    EXPECT_GT(musicDb, -3.0) << "the music was pushed down";
    // The upper limit matters too: music that got louder in the mix, by more than a factor of
    // about 1.41, has not kept its level either.
    EXPECT_LT(musicDb, 3.0);
    std::printf("loudest sample %d of 32767; the music at %.2f dB of its level alone\n", loudest, musicDb);
}
