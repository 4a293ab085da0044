#include "Classes/Scene/GameController.h"

#include "Classes/Care/CareLayer.h"
#include "Classes/Dress/DressLayer.h"
#include "Classes/Fun/LandGameLayer.h"
#include "Classes/Fun/RiverGameLayer.h"
#include "Classes/Rescue/RescueLayer.h"
#include "Classes/Scene/GameSelectLayer.h"
#include "Classes/Scene/HomeScene.h"
#include "Classes/Scene/LoadingScene.h"
#include "Classes/Work/WorkLayer.h"
#include "engine/base/Color.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"

void GameController::enterLoadingScene()
{
    _switchTo(&LoadingScene::scene, "enterLoadingScene");
}

void GameController::enterHomeScene()
{
    _switchTo(&HomeScene::scene, "enterHomeScene");
}

void GameController::enterGameSelectScene()
{
    _switchTo(&GameSelectLayer::scene, "enterGameSelectScene");
}

void GameController::enterRescueScene()
{
    _switchTo(&RescueLayer::scene, "enterRescueScene");
}

void GameController::enterCareScene()
{
    _switchTo(&CareLayer::scene, "enterCareScene");
}

void GameController::enterDressScene()
{
    _switchTo(&DressLayer::scene, "enterDressScene");
}

void GameController::enterWorkScene()
{
    _switchTo(&WorkLayer::scene, "enterWorkScene");
}

void GameController::enterLandGameScene()
{
    _switchTo(&LandGameLayer::scene, "enterLandGameScene");
}

void GameController::enterRiverGameScene()
{
    _switchTo(&RiverGameLayer::scene, "enterRiverGameScene");
}

void GameController::_switchTo(engine::Scene* (*build)(), const char* operation)
{
    engine::Director* director = engine::Director::getInstance();
    // A second tap or an answer during the fade must not cut it off and build a second screen.
    if (director->isInTransition()) {
        if (!m_ignoredLogged) {
            engine::log("GameController::%s ignored: a scene switch is in progress", operation);
            m_ignoredLogged = true;
        }
        return;
    }
    m_ignoredLogged = false;
    engine::log("GameController::%s", operation);
    engine::Scene* scene = build();
    if (scene == nullptr) {
        engine::log("GameController::%s==>the scene could not be built; staying where we are", operation);
        return;
    }
    if (director->getRunningScene() == nullptr) {
        director->runWithScene(scene);
        return;
    }
    director->replaceSceneWithFade(scene, kTransitionSeconds, engine::Color3B::black());
}
