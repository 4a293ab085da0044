/*
 * Runs the game's sound manager against the audio engine, with generated tones stored under the
 * file names the manager looks up. Both are process-wide singletons, so the fixture takes them
 * down around each test, and restart() does the same in the middle of one to imitate a new launch.
 * Tests ask the manager for sounds, then read the outcome from the engine's state, the manager's
 * loop table and the log. A log mark taken beforehand limits a search to what was written after
 * it.
 */
#include <gtest/gtest.h>

#include "Classes/util/MusicDefine.h"
#include "Classes/util/SoundUtil.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/core/Application.h"
#include "engine/core/UserDefault.h"
// Test helpers of tests/engine/audio.
#include "engine/audio/SoundFixtures.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace {

using engine::AudioEngine;
using engine::LogRing;

// Tests often ask by id and check by path, so these must equal the table entries for kSound_1_BGM,
// kSound_27_beesound and kSound_button.
constexpr const char* kBgm = "Sounds/1_BGM.mp3";
constexpr const char* kBee = "Sounds/27_beesound.mp3";
constexpr const char* kButton = "Sounds/button.mp3";

// Playback moves on in real time, so tests poll for a state instead of assuming a delay. The
// condition is tried before the first sleep, so one that already holds costs nothing; otherwise it
// is tried about every 5 ms until the deadline passes and the result is false. The steady clock
// keeps the limit unaffected by changes to the system time.
bool waitFor(const std::function<bool()>& condition, double seconds = 2.0)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A run of the game on the desktop: the sounds of the table it needs, a user-defaults store
// that outlives restart(), and a fresh sound manager per run.
class SoundUtilTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Application::setTargetPlatform(engine::Platform::Desktop);
        engine::FileUtils::getInstance()->setAssetRoot(m_dir.path().string());
        // The data is WAV although the names end in .mp3, so these tests also need a loader that
        // does not go by the extension.
        soundfixtures::writeFile(m_dir.path() / kBgm, soundfixtures::sineWav(22050, 2, 3.0));
        soundfixtures::writeFile(m_dir.path() / kBee, soundfixtures::sineWav(22050, 1, 1.0, 220.0));
        soundfixtures::writeFile(m_dir.path() / kButton, soundfixtures::sineWav(22050, 1, 0.1, 880.0));
        restart();
    }
    void TearDown() override
    {
        SoundUtil::purgeInstance();
        AudioEngine::getInstance()->end();
        engine::UserDefault::getInstance()->resetForPath("");
    }
    // The process ends and the game starts again: only the user-defaults file is left.
    void restart()
    {
        // The manager goes before the engine it plays through. The next sound() call then builds a
        // new manager, which can learn the player's choice only from the store opened here on the
        // same file.
        SoundUtil::purgeInstance();
        AudioEngine::getInstance()->end();
        engine::UserDefault::getInstance()->resetForPath((m_dir.path() / "UserDefault.sqlite").string());
    }
    static SoundUtil* sound() { return SoundUtil::getInstance(); }
    static AudioEngine* audio() { return AudioEngine::getInstance(); }
    // The table holds -1 for a loop that was asked for but is not sounding. That case and a
    // missing entry both become 0 here, so a nonzero result means a started effect.
    static unsigned int loopId(const std::string& file)
    {
        auto found = sound()->getLoopTable().find(file);
        return found != sound()->getLoopTable().end() && found->second > 0 ? static_cast<unsigned>(found->second) : 0;
    }

    // As a member it is destroyed after TearDown has run, when the store no longer uses the file
    // inside.
    soundfixtures::ScratchDir m_dir{"mellivo-sound"};
};

TEST_F(SoundUtilTest, TheTableHasFortyEightFilesInItsOrder)
{
    // Takes both ends of the range, 0 and 47, and the ids just outside, -1 and 48, which must give
    // null. A number in a file name is one more than its id: 26_camera is 25 and 48_ao is 47.
    const std::pair<int, const char*> samples[] = {
        {0, "Sounds/1_BGM.mp3"},
        {5, "Sounds/button.mp3"},
        {24, "Sounds/scene_change.mp3"},
        {25, "Sounds/26_camera.mp3"},
        {29, "Sounds/30_roleappear.m4a"},
        {45, "Sounds/46_pageturn.m4a"},
        {47, "Sounds/48_ao.mp3"},
        {-1, nullptr},
        {48, nullptr},
    };
    for (const auto& [id, file] : samples) {
        SCOPED_TRACE(id);
        if (file == nullptr) {
            EXPECT_EQ(musicDefineFile(id), nullptr);
        } else {
            EXPECT_STREQ(musicDefineFile(id), file);
        }
    }
    int m4a = 0;
    for (const char* file : kMusicDefineFiles) {
        ASSERT_EQ(std::strncmp(file, "Sounds/", 7), 0) << file;
        m4a += std::strstr(file, ".m4a") != nullptr ? 1 : 0;
    }
    // These two are ids 29 and 45 of the samples above.
    EXPECT_EQ(m4a, 2);
    EXPECT_EQ(kSound_26_camera, 25);
    EXPECT_EQ(kSound_48_ao, 47);
}

TEST_F(SoundUtilTest, FirstRunPlaysTheMusicAndARepeatedRequestDoesNotRestartIt)
{
    size_t mark = LogRing::mark();
    EXPECT_TRUE(sound()->isSoundOn());
    EXPECT_TRUE(LogRing::containsSince(mark, "isSoundOn = 1 "));
    EXPECT_FLOAT_EQ(audio()->getBackgroundMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), 1.0f);

    sound()->playBackgroundMusic(kSound_1_BGM);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(sound()->getCurrentMusic(), kBgm);
    // The position has to be clearly past zero first. Otherwise a request that wrongly restarted
    // the music could go unnoticed in the comparison with the earlier position.
    ASSERT_TRUE(waitFor([] { return audio()->getBackgroundMusicPosition() > 0.1; }));
    double before = audio()->getBackgroundMusicPosition();
    // Every scene asks again; the music goes on where it was.
    sound()->playBackgroundMusic(kSound_1_BGM);
    sound()->playBackgroundMusic(std::string(kBgm));
    EXPECT_GE(audio()->getBackgroundMusicPosition(), before);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());

    // Once it has been stopped, the same request starts it again.
    sound()->stopBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    soundfixtures::expectMusicStartsFromTheBeginning([] { sound()->playBackgroundMusic(kSound_1_BGM); });
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
}

TEST_F(SoundUtilTest, SoundOffFromAnEarlierRunIsSilentUntilSwitchedOn)
{
    size_t mark = LogRing::mark();
    // changeMusic flips the setting and returns the new value. A first run starts with sound on,
    // so one call switches it off and gives false.
    EXPECT_FALSE(sound()->changeMusic());
    EXPECT_TRUE(LogRing::containsSince(mark, "changeMusic isSoundOn = 0"));

    restart();
    mark = LogRing::mark();
    EXPECT_FALSE(sound()->isSoundOn());
    EXPECT_TRUE(LogRing::containsSince(mark, "isSoundOn = 0 "));
    EXPECT_FLOAT_EQ(audio()->getBackgroundMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), 0.0f);

    sound()->playBackgroundMusic(kSound_1_BGM);
    sound()->playLoopEffect(kSound_27_beesound);
    sound()->playEffect(kSound_button);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(sound()->getCurrentMusic(), kBgm) << "kept for the moment sound is switched on";
    // With sound off a loop request is still recorded, with -1 in place of an effect id, so that
    // switching on can start it. A one-shot effect leaves no such record.
    EXPECT_EQ(sound()->getLoopTable(), (SoundUtil::LoopTable{{kBee, -1}}));
    // Being silent is more than volume 0 here: neither effect is even loaded.
    EXPECT_FALSE(audio()->isEffectLoaded(kBee));
    EXPECT_FALSE(audio()->isEffectLoaded(kButton));

    // The music asked for during the silence starts now without a new request, from its beginning.
    soundfixtures::expectMusicStartsFromTheBeginning([] { EXPECT_TRUE(sound()->changeMusic()); });
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(audio()->getBackgroundMusicPath(), kBgm);
    EXPECT_FLOAT_EQ(audio()->getBackgroundMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), 1.0f);
    // The loop recorded while sound was off sounds now.
    EXPECT_TRUE(audio()->isEffectPlaying(loopId(kBee)));
}

// Sound starts on, so three flips give off, on, off. Each is followed by a restart, which makes
// the next flip work from the stored value and not from memory. The read from the store passes the
// opposite value as its default, so a key that was never written fails the check.
TEST_F(SoundUtilTest, TheChoiceIsStoredAtOnceAndSurvivesRestarts)
{
    const bool expected[] = {false, true, false};
    for (bool value : expected) {
        SCOPED_TRACE(value);
        EXPECT_EQ(sound()->changeMusic(), value);
        // Another connection sees it: it is in the file, not just in this process.
        EXPECT_EQ(engine::UserDefault::getInstance()->getBoolForKey("sound", !value), value);
        restart();
        EXPECT_EQ(sound()->isSoundOn(), value);
    }
}

TEST_F(SoundUtilTest, SwitchingOffStopsTheMusicAndSilencesEverything)
{
    sound()->playBackgroundMusic(kSound_1_BGM);
    sound()->playLoopSound(kBee);
    EXPECT_FALSE(sound()->changeMusic());
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(audio()->getBackgroundMusicPath(), "") << "its data released";
    EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), 0.0f);
    // An effect asked for while sound is off is dropped before loading.
    sound()->playEffect(kSound_button);
    EXPECT_FALSE(audio()->isEffectLoaded(kButton));
    // The loop's entry outlives the switch-off, which is what lets a later switch-on bring it
    // back.
    EXPECT_EQ(sound()->getLoopTable().count(kBee), 1u);
}

TEST_F(SoundUtilTest, LoopTableAfterPlayStopAndStopOfANeverStartedSound)
{
    sound()->playLoopEffect(kSound_27_beesound);
    unsigned int first = loopId(kBee);
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(audio()->isEffectPlaying(first));

    // Asking again keeps the one loop going rather than starting a second.
    sound()->playLoopSound(kBee);
    // The table has one entry per file, and the unchanged id shows that the running effect was
    // kept. Asking by id and asking by path lead to the same entry.
    EXPECT_EQ(loopId(kBee), first);
    EXPECT_EQ(sound()->getLoopTable().size(), 1u);

    // A never-started sound: stopping it changes nothing.
    sound()->stopLoopSound("Sounds/37_roomdown.mp3");
    EXPECT_EQ(sound()->getLoopTable().size(), 1u);
    EXPECT_TRUE(audio()->isEffectPlaying(first));

    // Pauses behind the manager's back, through the engine. The manager finds the effect again by
    // its path and resumes that same one.
    audio()->pauseEffect(first);
    sound()->resumeLoopSound(kBee);
    EXPECT_TRUE(audio()->isEffectPlaying(first));

    sound()->stopLoopEffect(kSound_27_beesound);
    // Stopping removes the entry altogether; it does not fall back to -1, which would mark the
    // loop as still wanted.
    EXPECT_TRUE(sound()->getLoopTable().empty());
    EXPECT_FALSE(audio()->isEffectPlaying(first));

    // Started again after a stop: a new effect.
    sound()->playLoopSound(kBee);
    EXPECT_NE(loopId(kBee), first);
    EXPECT_TRUE(audio()->isEffectPlaying(loopId(kBee)));
}

TEST_F(SoundUtilTest, BackgroundAndForegroundStepsPauseAndResumeEverything)
{
    sound()->playBackgroundMusic(kSound_1_BGM);
    sound()->playLoopSound(kBee);
    unsigned int id = loopId(kBee);
    // Leaves the music well past its start, so that a restart on resuming would show up as a
    // position below the paused one.
    ASSERT_TRUE(waitFor([] { return audio()->getBackgroundMusicPosition() > 0.05; }));
    size_t mark = LogRing::mark();

    // A dialog pauses the game: on the desktop the manager's pause reaches only a host player.
    sound()->onPause();
    EXPECT_TRUE(audio()->isEffectPlaying(id));
    sound()->onResume();

    // The application's background step, then its foreground step.
    audio()->pauseBackgroundMusic();
    audio()->pauseAllEffects();
    sound()->onPause();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_FALSE(audio()->isEffectPlaying(id));
    double pausedAt = audio()->getBackgroundMusicPosition();
    audio()->resumeBackgroundMusic();
    audio()->resumeAllEffects();
    sound()->onResume();
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio()->isEffectPlaying(id));
    EXPECT_GE(audio()->getBackgroundMusicPosition(), pausedAt) << "the music goes on, not from the start";

    EXPECT_FALSE(LogRing::containsSince(mark, "environment")) << "no host call was tried";
    // Pausing and resuming leave the table alone: the loop keeps its entry and its effect id.
    EXPECT_EQ(sound()->getLoopTable(), (SoundUtil::LoopTable{{kBee, static_cast<int>(id)}}));
}

TEST_F(SoundUtilTest, MissingFilesAndBadIdsNeverStopTheGame)
{
    size_t mark = LogRing::mark();
    sound()->playBackgroundMusic(std::string("Sounds/none.mp3"));
    sound()->playLoopSound("Sounds/none.mp3");
    sound()->playSound("Sounds/none.mp3");
    // The casts make ids the enum does not have: 48 is one past the last and -3 is below the
    // first.
    sound()->playEffect(static_cast<MusicDefine>(48));
    sound()->playLoopEffect(static_cast<MusicDefine>(-3));
    // Three requests for the same missing file, as music, loop and effect, leave a single log line
    // between them.
    EXPECT_EQ(LogRing::countSince(mark, "Sounds/none.mp3"), 1u);
    EXPECT_TRUE(LogRing::containsSince(mark, "no sound with id 48"));
    EXPECT_TRUE(LogRing::containsSince(mark, "no sound with id -3"));
    // The missing file is recorded as a wanted loop with -1, like one asked for while sound is
    // off. The bad id -3 adds nothing, as it has no path to serve as a key.
    EXPECT_EQ(sound()->getLoopTable(), (SoundUtil::LoopTable{{"Sounds/none.mp3", -1}}));
    sound()->stopLoopSound("Sounds/none.mp3");
    EXPECT_TRUE(sound()->getLoopTable().empty());

    // The failed requests must not get in the way of good ones that follow.
    sound()->playBackgroundMusic(kSound_1_BGM);
    sound()->playLoopEffect(kSound_27_beesound);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio()->isEffectPlaying(loopId(kBee)));
}

} // namespace
