// The launch of the game: the surface entry, the launch routine's order and the splash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Classes/Reward/ItemManager.h"
#include "Classes/Scene/GameApplication.h"
#include "Classes/Scene/GameController.h"
#include "Classes/Scene/KeypadDispatchCenter.h"
#include "Classes/Scene/LoadingScene.h"
#include "Classes/Scene/NotificationNames.h"
#include "Classes/util/STVisibleRect.h"
#include "Classes/util/SoundUtil.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/UserDefault.h"
#include "engine/host/AssetReadiness.h"
#include "engine/host/HostEntries.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/EngineTestSupport.h"

namespace {

namespace fs = std::filesystem;
using engine::AudioEngine;
using engine::Director;
using namespaceST::STVisibleRect;

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kMusic = "Sounds/1_BGM.mp3";

// The class of the running scene's main layer, as the headless host names it.
std::string mainLayerOf(engine::Scene* scene)
{
    // Without this guard front() would be called on an empty child list. The empty name matches no
    // layer, so a test comparing it fails on its own expectation instead of crashing.
    if (scene == nullptr || scene->getChildren().empty()) {
        return "";
    }
    return scene->getChildren().front()->getClassName();
}

// The director, asset root, stored settings and audio engine are singletons shared by the whole
// suite. The suite set-up therefore points them at a scratch directory once, and the director is
// reset before each test. The tests then launch either through launch() or through the host's
// surface entry.
class LaunchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The last argument 0 keeps a driver already chosen in the environment; the dummy one,
        // which needs no sound device, is only the default.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // The process id in the name keeps test processes running side by side out of each other's
        // stored settings.
        s_dir = fs::temp_directory_path() / ("mellivo-launch-" + std::to_string(getpid()));
        fs::create_directories(s_dir);
        engine::FileUtils::getInstance()->setAssetRoot(MELLIVO_ASSET_DIR);
        engine::FileUtils::getInstance()->setWritablePath(s_dir.string());
        engine::UserDefault::getInstance()->resetForPath((s_dir / "UserDefault.sqlite").string());
    }
    static void TearDownTestSuite()
    {
        engine::test::resetDirector();
        SoundUtil::purgeInstance();
        // The directory goes last, after the store that had its file in it has been reset.
        AudioEngine::getInstance()->end();
        engine::UserDefault::getInstance()->resetForPath("");
        fs::remove_all(s_dir);
    }
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no launch is tried without a
        // GL context.
        ASSERT_TRUE(engine::test::ensureGL(1024, 768));
        engine::test::resetDirector();
    }
    // A launch as on a fresh start: the stored sound choice, a new sound manager, no music.
    void launch(bool soundOn, float frameWidth = 1024, float frameHeight = 768)
    {
        // The choice has to be stored before run(), because the purge below makes the launch build
        // its sound manager afresh.
        engine::UserDefault::getInstance()->setBoolForKey("sound", soundOn);
        engine::UserDefault::getInstance()->flush();
        // Music still playing from an earlier launch would let the later checks on playing music
        // pass or fail for the wrong reason.
        AudioEngine::getInstance()->stopBackgroundMusic(true);
        SoundUtil::purgeInstance();
        // The launch fits the design space to the frame, so the size must be set before run().
        Director::getInstance()->setFrameSize(frameWidth, frameHeight);
        m_application = std::make_unique<GameApplication>();
        ASSERT_TRUE(m_application->run());
    }
    void advance(float seconds)
    {
        // Adding 0.5 rounds to the nearest whole frame, so a quotient just under 30 still gives 30
        // frames. For example, 1.95 s gives 117 frames and 0.1 s gives 6.
        for (int i = 0, n = static_cast<int>(seconds / kFrame + 0.5f); i < n; ++i) {
            Director::getInstance()->drawFrame(kFrame);
        }
    }

    static fs::path s_dir;
    // gtest builds a new fixture for each test, so the application lives until its test ends. It
    // stays empty in the surface test, which reaches its application through HostEntries.
    std::unique_ptr<GameApplication> m_application;
};

fs::path LaunchTest::s_dir;

TEST_F(LaunchTest, TheSurfaceEntryLaunchesOnceAndARecreatedSurfaceOnlyComesBack)
{
    // The host's application outlives a single test, so a repeated run in the same process finds
    // it already set.
    if (engine::HostEntries::application() != nullptr) {
        GTEST_SKIP() << "the host's first surface launches once per process, and that was an earlier run";
    }
    GameApplication::installAsHostApplication();
    int cameBack = 0;
    // The address of cameBack identifies the observer. The callback holds a reference to this
    // local, so it is removed before the test returns.
    engine::NotificationCenter::getInstance()->addObserver(&cameBack, NotificationNames::kComeToForeground,
                                                           [&cameBack] { ++cameBack; });
    // With a fixed clock the seed is known: 1766400000123 ms is 1766400000 whole seconds.
    engine::Clock::setWallMillisSource([] { return int64_t{1766400000123}; });
    AudioEngine::getInstance()->stopBackgroundMusic(true);
    SoundUtil::purgeInstance();

    engine::HostEntries::surfaceCreated(1280, 800);
    engine::Clock::setWallMillisSource(nullptr);
    engine::Application* application = engine::HostEntries::application();
    EXPECT_NE(dynamic_cast<GameApplication*>(application), nullptr);
    EXPECT_EQ(cameBack, 0);

    // The random source was seeded with the time in seconds.
    long drawn = lrand48();
    // Seeding again restarts the sequence. Equal first values also show that the launch drew no
    // number after seeding.
    srand48(1766400000);
    EXPECT_EQ(drawn, lrand48());
    // The reward store has set up its items on this first install.
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey(ItemManager::kFirstInstallInitKey, false));
    // The pause hub listens, the back-key centre receives the keys.
    EXPECT_EQ(engine::NotificationCenter::getInstance()->getObserverCount(NotificationNames::kNotifyPause), 1u);
    EXPECT_EQ(engine::NotificationCenter::getInstance()->getObserverCount(NotificationNames::kNotifyResume), 1u);
    EXPECT_EQ(engine::KeypadDispatcher::getInstance()->getDelegate(), KeypadDispatchCenter::getInstance());
    // The design space was fitted to the 16:10 frame.
    EXPECT_EQ(STVisibleRect::getFrameSize(), engine::Size(1280, 800));
    // Both sides are 1.2 times 1024 x 768, and 1.2 is 16:10 divided by 4:3. The design space thus
    // keeps its 4:3 shape instead of taking the frame's.
    EXPECT_NEAR(Director::getInstance()->getWinSize().width, 1228.8f, 0.01f);
    EXPECT_NEAR(Director::getInstance()->getWinSize().height, 921.6f, 0.01f);
    EXPECT_TRUE(Director::getInstance()->isDepthTest());
    // The splash runs at once, without a fade, and the music has started.
    engine::Scene* splash = Director::getInstance()->getRunningScene();
    EXPECT_EQ(mainLayerOf(splash), "LoadingScene");
    EXPECT_FALSE(Director::getInstance()->isInTransition());
    // The music is asked for at launch and sounds once the first picture is out.
    EXPECT_EQ(AudioEngine::getInstance()->getBackgroundMusicPath(), kMusic);
    EXPECT_FALSE(AudioEngine::getInstance()->isBackgroundMusicPlaying());
    // The path is already set while nothing sounds: the music is still silent after the first
    // frame and plays after the second.
    engine::HostEntries::frame(kFrame);
    EXPECT_FALSE(AudioEngine::getInstance()->isBackgroundMusicPlaying());
    engine::HostEntries::frame(kFrame);
    EXPECT_TRUE(AudioEngine::getInstance()->isBackgroundMusicPlaying());
    EXPECT_EQ(AudioEngine::getInstance()->getBackgroundMusicPath(), kMusic);

    // The drawing context came back: no second application, no second launch.
    engine::HostEntries::surfaceCreated(1280, 800);
    EXPECT_EQ(engine::HostEntries::application(), application);
    EXPECT_EQ(cameBack, 1);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), splash);
    engine::NotificationCenter::getInstance()->removeAllObservers(&cameBack);
}

TEST_F(LaunchTest, MusicStartsAtLaunchOnlyWhenSoundIsOn)
{
    for (bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn ? "sound on" : "sound off");
        engine::test::resetDirector();
        // The mark is taken anew in each round, so log lines of the previous launch cannot be
        // found instead.
        size_t mark = engine::LogRing::mark();
        launch(soundOn);
        // The sound manager comes last, once the splash is on stage.
        std::vector<std::string> lines = engine::LogRing::linesSince(mark);
        auto splashAt = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("GameLayerBase::onEnter") != std::string::npos;
        });
        auto soundAt = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.find("isSoundOn = ") != std::string::npos; });
        // A missing sound line must be ruled out first, since end() would make the comparison
        // below pass. A missing splash line needs no such check: end() lies behind the sound line,
        // so the comparison fails.
        ASSERT_NE(soundAt, lines.end());
        EXPECT_LT(splashAt, soundAt);
        EXPECT_EQ(AudioEngine::getInstance()->isBackgroundMusicPlaying(), soundOn);
        // The track is remembered with sound off too, although nothing plays.
        EXPECT_EQ(SoundUtil::getInstance()->getCurrentMusic(), kMusic);
        EXPECT_EQ(mainLayerOf(Director::getInstance()->getRunningScene()), "LoadingScene");
        EXPECT_FALSE(Director::getInstance()->isInTransition());
    }
    engine::UserDefault::getInstance()->setBoolForKey("sound", true);
}

TEST_F(LaunchTest, SplashGrowsInOneSecondThenFadesHomeAfterThree)
{
    launch(true, 1920, 1080);
    // The scale depends on the frame, so it is read only after the launch has fitted the 1920 x
    // 1080 one.
    float s = STVisibleRect::getRealDesignScale();
    engine::Scene* splash = Director::getInstance()->getRunningScene();
    auto* layer = dynamic_cast<LoadingScene*>(splash->getChildren().front());
    ASSERT_NE(layer, nullptr);
    engine::Sprite* picture = layer->getBackground();
    EXPECT_EQ(picture->getScale(), 0.0f);
    advance(0.5f);
    EXPECT_NEAR(picture->getScale(), s * 0.5f, 0.02f);
    advance(0.5f);
    EXPECT_FLOAT_EQ(picture->getScale(), s);
    // The two steps bracket the three-second mark: 30 + 30 + 117 frames are 2.95 s, and 6 more
    // make 3.05 s.
    advance(1.95f);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), splash);
    advance(0.1f);
    EXPECT_TRUE(Director::getInstance()->isInTransition());
    EXPECT_EQ(mainLayerOf(Director::getInstance()->getIncomingScene()), "HomeScene");
    EXPECT_EQ(Director::getInstance()->getOutgoingScene(), splash);
    advance(GameController::kTransitionSeconds);
    EXPECT_FALSE(Director::getInstance()->isInTransition());
    EXPECT_EQ(mainLayerOf(Director::getInstance()->getRunningScene()), "HomeScene");
}

TEST_F(LaunchTest, SplashStaysUntilTheHostHasEveryAssetReady)
{
    // A host still preparing its assets when the game starts, as a browser page decoding its
    // pictures; ready again at the end whatever happens.
    struct Preparing {
        // The flag is static, so left on after an early return it would hold the splash in later
        // tests too. It is set before launch() so that the splash meets an unready host from its
        // first frame.
        Preparing() { engine::AssetReadiness::setPreparing(true); }
        ~Preparing() { engine::AssetReadiness::setPreparing(false); }
    } preparing;
    launch(true);
    engine::Scene* splash = Director::getInstance()->getRunningScene();
    advance(LoadingScene::kShownSeconds + 2.0f);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), splash);
    EXPECT_FALSE(Director::getInstance()->isInTransition());
    engine::AssetReadiness::setPreparing(false);
    // Six frames are enough because the shown time has already run out; the splash does not start
    // counting again once the assets are ready.
    advance(0.1f);
    EXPECT_TRUE(Director::getInstance()->isInTransition());
    EXPECT_EQ(mainLayerOf(Director::getInstance()->getIncomingScene()), "HomeScene");
}

TEST_F(LaunchTest, BackgroundStopsClockFrameLoopAndSoundForegroundBringsThemBack)
{
    // Sound must be on, or the last check could not tell resumed music from music that never
    // played.
    launch(true);
    m_application->applicationDidEnterBackground();
    EXPECT_TRUE(Director::getInstance()->isPaused());
    EXPECT_FALSE(Director::getInstance()->isAnimating());
    EXPECT_FALSE(AudioEngine::getInstance()->isBackgroundMusicPlaying());
    m_application->applicationWillEnterForeground();
    EXPECT_FALSE(Director::getInstance()->isPaused());
    EXPECT_TRUE(Director::getInstance()->isAnimating());
    EXPECT_TRUE(AudioEngine::getInstance()->isBackgroundMusicPlaying());
}

} // namespace
