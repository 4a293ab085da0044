/*
 * Connects the game to its host. The installed factory makes a GameApplication, whose launch
 * routine creates the singletons, fits the screen, enters the loading scene and starts the music.
 * The background and foreground reactions mirror each other, so whatever one stops the other has
 * to start again.
 */
#include "Classes/Scene/GameApplication.h"

#include <cstdlib>

#include "Classes/Reward/ItemManager.h"
#include "Classes/Scene/GameController.h"
#include "Classes/Scene/GameManager.h"
#include "Classes/Scene/GameProbes.h"
#include "Classes/Scene/KeypadDispatchCenter.h"
#include "Classes/Scene/KioskMode.h"
#include "Classes/Scene/ScreenFit.h"
#include "Classes/util/MusicDefine.h"
#include "Classes/util/SoundUtil.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/host/HostEntries.h"
#include "engine/input/KeypadDispatcher.h"

void GameApplication::installAsHostApplication()
{
    engine::HostEntries::setSurfaceCreatedHandler(nullptr);
    engine::HostEntries::setApplicationFactory([]() -> engine::Application* { return new GameApplication(); });
}

bool GameApplication::applicationDidFinishLaunching()
{
    engine::Director* director = engine::Director::getInstance();
    director->setDepthTest(true);

    // Seeds the drand48 family from the clock, so its random numbers differ between launches made
    // in different seconds.
    srand48(static_cast<long>(engine::Clock::wallSeconds()));

    // Called for its side effect: the constructor registers the observers for dialog pauses and
    // resumes, which must exist before the first dialog posts.
    GameManager::getInstance();
    ItemManager::getInstance();
    GameProbes::publish();
    engine::KeypadDispatcher::getInstance()->setDelegate(KeypadDispatchCenter::getInstance());

    // Has to come before the first scene is entered, because a screen is laid out once, when it is
    // built.
    ScreenFit::setUp();

    GameController::getInstance()->enterLoadingScene();

    SoundUtil::getInstance()->playBackgroundMusic(kSound_1_BGM);
    return true;
}

// Stops the director and the sound directly instead of posting a pause, so GameManager's count of
// dialog pauses stays as it is.
void GameApplication::applicationDidEnterBackground()
{
    engine::Director* director = engine::Director::getInstance();
    director->pause();
    director->stopAnimation();
    engine::AudioEngine::getInstance()->pauseBackgroundMusic();
    engine::AudioEngine::getInstance()->pauseAllEffects();
    SoundUtil::getInstance()->onPause();
}

void GameApplication::applicationWillEnterForeground()
{
    engine::Director* director = engine::Director::getInstance();
    director->resume();
    director->startAnimation();
    engine::AudioEngine::getInstance()->resumeBackgroundMusic();
    engine::AudioEngine::getInstance()->resumeAllEffects();
    SoundUtil::getInstance()->onResume();
}

void GameApplication::applicationScreenSizeChanged(int width, int height)
{
    engine::log("GameApplication: the screen is now %d x %d pixels", width, height);
    ScreenFit::frameChanged();
}

void GameApplication::applicationWantsToLeave(std::function<void()> proceed)
{
    KioskMode::guardLeaving(std::move(proceed));
}
