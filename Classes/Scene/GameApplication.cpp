#include "Classes/Scene/GameApplication.h"

#include <cstdlib>

#include "Classes/Reward/ItemManager.h"
#include "Classes/Scene/GameController.h"
#include "Classes/Scene/GameManager.h"
#include "Classes/Scene/KeypadDispatchCenter.h"
#include "Classes/util/AlumnAdapter.h"
#include "Classes/util/MusicDefine.h"
#include "Classes/util/STVisibleRect.h"
#include "Classes/util/SoundUtil.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/host/HostEntries.h"
#include "engine/input/KeypadDispatcher.h"

using namespaceST::STVisibleRect;

void GameApplication::installAsHostApplication()
{
    engine::HostEntries::setSurfaceCreatedHandler(nullptr);
    engine::HostEntries::setApplicationFactory([]() -> engine::Application* { return new GameApplication(); });
}

bool GameApplication::applicationDidFinishLaunching()
{
    engine::Director* director = engine::Director::getInstance();
    director->setDepthTest(true);

    srand48(static_cast<long>(engine::Clock::wallSeconds()));

    // What a photo save cut short by a kill left behind.
    AlumnAdapter::removeLeftOvers();
    GameManager::getInstance();
    ItemManager::getInstance();
    engine::KeypadDispatcher::getInstance()->setDelegate(KeypadDispatchCenter::getInstance());

    engine::Size designSize(kDesignWidth, kDesignHeight);
    STVisibleRect::setupVisibleRect(director->getFrameSize(), designSize);
    const engine::Size& layout = STVisibleRect::getRealDesignSize();
    director->setDesignResolutionSize(layout.width, layout.height, engine::ResolutionPolicy::NoBorder);

    GameController::getInstance()->enterLoadingScene();

    SoundUtil::getInstance()->playBackgroundMusic(kSound_1_BGM);
    return true;
}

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
