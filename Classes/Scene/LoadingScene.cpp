#include "Classes/Scene/LoadingScene.h"

#include "Classes/Scene/GameController.h"
#include "Classes/util/STVisibleRect.h"
#include "engine/actions/IntervalActions.h"
#include "engine/host/AssetReadiness.h"
#include "engine/scene/Sprite.h"

using namespaceST::STVisibleRect;

engine::Scene* LoadingScene::scene()
{
    return wrapInScene(create());
}

LoadingScene* LoadingScene::create()
{
    return engine::createAutoreleased<LoadingScene>();
}

bool LoadingScene::init()
{
    if (!initWithBgFileName("UI/loading.png")) {
        return false;
    }
    m_pBg->setScale(0.0f);
    return true;
}

void LoadingScene::onEnterTransitionDidFinish()
{
    GameLayerBase::onEnterTransitionDidFinish();
    m_pBg->runAction(engine::ScaleTo::create(kGrowSeconds, STVisibleRect::getRealDesignScale()));
    scheduleOnce([this](float dt) { loadingCallBack(dt); }, kShownSeconds, "loadingCallBack");
}

void LoadingScene::loadingCallBack(float dt)
{
    // The host may still be preparing the pictures of the screens after this one: the splash
    // stays until they can be read.
    if (!engine::AssetReadiness::isReady()) {
        schedule([this](float) { waitForAssets(); }, "waitForAssets", kReadyCheckSeconds);
        return;
    }
    GameController::getInstance()->enterHomeScene();
}

void LoadingScene::waitForAssets()
{
    if (!engine::AssetReadiness::isReady()) {
        return;
    }
    unschedule("waitForAssets");
    GameController::getInstance()->enterHomeScene();
}
