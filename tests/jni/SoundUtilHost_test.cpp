/*
 * Plays loops through SoundUtil with the Java host as player and compares two things: the calls
 * Java recorded and the table of loops SoundUtil keeps. A call passes from SoundUtil to the player
 * installed in HostServices, which is LoopSound, and on to Java, while background music stays with
 * the audio engine. These objects are shared by the whole process, so each test starts and ends by
 * resetting them. Reading the records empties them, so each check covers only the calls since the
 * last one.
 */
#include <gtest/gtest.h>

#include "Classes/util/HostServices.h"
#include "Classes/util/SoundUtil.h"
#include "TestJvm.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SoundFixtures.h"
#include "engine/base/FileUtils.h"
#include "engine/core/UserDefault.h"
#include "jni/utils/HostJNI.h"
#include "jni/utils/LoopSound.h"

namespace {

using Calls = std::vector<std::string>;
using engine::AudioEngine;

constexpr const char* kBee = "Sounds/27_beesound.mp3";
constexpr const char* kRoom = "Sounds/37_roomdown.mp3";

// The game on Android: looping sounds go to the Java host class, which records them.
class SoundUtilHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostJNI::setJavaVM(testjvm::vm());
        HostServices::installLoopSoundPlayer(LoopSound::getInstance());
        engine::FileUtils::getInstance()->setAssetRoot(m_dir.path().string());
        // Music is played by the audio engine and needs a real file. The loops need none, since
        // the host class only records their paths.
        soundfixtures::writeFile(m_dir.path() / "Sounds/1_BGM.mp3", soundfixtures::sineWav(22050, 1, 1.0));
        SoundUtil::purgeInstance();
        AudioEngine::getInstance()->end();
        // A store in the scratch folder keeps a sound setting switched in one test from reaching
        // the next.
        engine::UserDefault::getInstance()->resetForPath((m_dir.path() / "UserDefault.sqlite").string());
        testjvm::takeLoopSoundCalls();
    }
    void TearDown() override
    {
        // SoundUtil goes while player and machine are still registered, so a call it might make on
        // the way out still has somewhere to go.
        SoundUtil::purgeInstance();
        AudioEngine::getInstance()->end();
        engine::UserDefault::getInstance()->resetForPath("");
        HostServices::installLoopSoundPlayer(nullptr);
        HostJNI::setJavaVM(nullptr);
    }
    static SoundUtil* sound() { return SoundUtil::getInstance(); }
    static Calls calls() { return testjvm::takeLoopSoundCalls(); }

    soundfixtures::ScratchDir m_dir{"mellivo-sound-host"};
};

TEST_F(SoundUtilHost, LoopsArePlayedStoppedAndForgottenByTheHost)
{
    sound()->playLoopEffect(kSound_27_beesound);
    EXPECT_EQ(calls(), (Calls{"preload Sounds/27_beesound.mp3 main", "play Sounds/27_beesound.mp3 true main"}));
    // The table maps the path to -1 for a loop that the host plays.
    EXPECT_EQ(sound()->getLoopTable(), (SoundUtil::LoopTable{{kBee, -1}}));
    EXPECT_FALSE(AudioEngine::getInstance()->isEffectLoaded(kBee)) << "the audio engine is not used for loops";

    // Resuming sends only play; the preload belongs to the first start.
    sound()->resumeLoopSound(kBee);
    EXPECT_EQ(calls(), Calls{"play Sounds/27_beesound.mp3 true main"});
    sound()->resumeLoopSound(kRoom);
    EXPECT_TRUE(calls().empty()) << "only recorded loops are resumed";

    // Never started: the host is still told, the table stays as it is.
    sound()->stopLoopSound(kRoom);
    EXPECT_EQ(calls(), (Calls{"stop Sounds/37_roomdown.mp3 main", "unload Sounds/37_roomdown.mp3 main"}));
    EXPECT_EQ(sound()->getLoopTable().size(), 1u);

    sound()->stopLoopEffect(kSound_27_beesound);
    EXPECT_EQ(calls(), (Calls{"stop Sounds/27_beesound.mp3 main", "unload Sounds/27_beesound.mp3 main"}));
    EXPECT_TRUE(sound()->getLoopTable().empty());
}

TEST_F(SoundUtilHost, PauseStopsEveryLoopAndResumePlaysThemAgain)
{
    sound()->playLoopSound(kRoom);
    sound()->playLoopSound(kBee);
    calls();
    // A dialog opens (or the game goes to the background) and is answered.
    sound()->onPause();
    // The calls follow the order of the paths, not of starting: 27_beesound comes before
    // 37_roomdown although it was started second.
    EXPECT_EQ(calls(), (Calls{"stop Sounds/27_beesound.mp3 main", "stop Sounds/37_roomdown.mp3 main"}));
    EXPECT_EQ(sound()->getLoopTable().size(), 2u) << "the records stay";
    sound()->onResume();
    EXPECT_EQ(calls(), (Calls{"play Sounds/27_beesound.mp3 true main", "play Sounds/37_roomdown.mp3 true main"}));

    // The player is looked up at every call: with none installed the host is left alone.
    HostServices::installLoopSoundPlayer(nullptr);
    sound()->onPause();
    sound()->onResume();
    EXPECT_TRUE(calls().empty());
}

TEST_F(SoundUtilHost, WithSoundOffLoopsStaySilentUntilItIsSwitchedOn)
{
    sound()->playBackgroundMusic(kSound_1_BGM);
    sound()->playLoopSound(kBee);
    calls();
    // changeMusic flips the setting and returns the new state, so false means that sound is now
    // off.
    EXPECT_FALSE(sound()->changeMusic());
    EXPECT_EQ(calls(), Calls{"stop Sounds/27_beesound.mp3 main"}) << "sound off silences the host's loop too";

    // A loop started while sound is off is entered in the table but not sent to the host, so that
    // switching sound on can start it.
    sound()->playLoopSound(kRoom);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(sound()->getLoopTable(), (SoundUtil::LoopTable{{kBee, -1}, {kRoom, -1}}));
    // A dialog opens and is answered: the loops stay silent.
    sound()->onPause();
    // What a pause sends while sound is off does not matter here; clearing it leaves only the
    // calls of the two resumes.
    calls();
    sound()->onResume();
    sound()->resumeLoopSound(kBee);
    EXPECT_TRUE(calls().empty());

    EXPECT_TRUE(sound()->changeMusic());
    // Switching on starts every loop in the table afresh, preload included, unlike onResume, which
    // only plays. The loop begun in silence is among them.
    EXPECT_EQ(calls(), (Calls{"preload Sounds/27_beesound.mp3 main", "play Sounds/27_beesound.mp3 true main",
                              "preload Sounds/37_roomdown.mp3 main", "play Sounds/37_roomdown.mp3 true main"}));
    EXPECT_TRUE(AudioEngine::getInstance()->isBackgroundMusicPlaying()) << "music stays with the audio engine";
}

TEST_F(SoundUtilHost, HostFailuresLeaveTheTableUpdatedAllTheSame)
{
    // With no machine registered, calls to the host are dropped, yet starting and stopping must
    // still add and remove the entry.
    HostJNI::setJavaVM(nullptr);
    sound()->playLoopSound(kBee);
    EXPECT_EQ(sound()->getLoopTable(), (SoundUtil::LoopTable{{kBee, -1}}));
    sound()->stopLoopSound(kBee);
    EXPECT_TRUE(sound()->getLoopTable().empty());
    HostJNI::setJavaVM(testjvm::vm());
    // Nothing was held back to be sent once the machine returned.
    EXPECT_TRUE(calls().empty());
}

} // namespace
