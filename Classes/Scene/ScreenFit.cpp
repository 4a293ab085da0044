#include "Classes/Scene/ScreenFit.h"

#include <cmath>

#include "Classes/Scene/ExtensionLayer.h"
#include "Classes/Scene/GameApplication.h"
#include "Classes/Scene/GameManager.h"
#include "Classes/Scene/GameSelectLayer.h"
#include "Classes/Scene/HomeScene.h"
#include "Classes/util/STVisibleRect.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Scene.h"

using namespaceST::STVisibleRect;

namespace {

constexpr const char* kRelayoutKey = "ScreenFit.relayout";
// A key of its own on the scheduler, never a node.
int s_schedulerTarget = 0;

// The layer a screen's scene holds, if it is of type T.
template<class T>
T* screenLayer(engine::Scene* scene)
{
    if (scene == nullptr) {
        return nullptr;
    }
    for (engine::Node* child : scene->getChildren()) {
        if (T* layer = dynamic_cast<T*>(child)) {
            return layer;
        }
    }
    return nullptr;
}

// A question or the parental gate is showing over the screen: laying it out again would lose it.
bool hasOverlay(engine::Node* layer)
{
    for (engine::Node* child : layer->getChildren()) {
        if (dynamic_cast<ExtensionLayer*>(child) != nullptr) {
            return true;
        }
    }
    return GameManager::getInstance()->getDialogIsShowing();
}

// The home screen and the map are built again for the new shape; true when one was.
bool relayOutRunningScreen()
{
    engine::Director* director = engine::Director::getInstance();
    if (director->isInTransition()) {
        return false;
    }
    engine::Scene* running = director->getRunningScene();
    engine::Scene* (*build)() = nullptr;
    engine::Node* layer = nullptr;
    if (HomeScene* home = screenLayer<HomeScene>(running)) {
        build = &HomeScene::scene;
        layer = home;
    } else if (GameSelectLayer* map = screenLayer<GameSelectLayer>(running)) {
        build = &GameSelectLayer::scene;
        layer = map;
    }
    if (build == nullptr || hasOverlay(layer)) {
        return false;
    }
    ScreenFit::setUp();
    engine::Scene* scene = build();
    if (scene == nullptr) {
        return false;
    }
    const engine::Size& frame = director->getFrameSize();
    engine::log("ScreenFit: the screen is laid out again for %.0f x %.0f pixels", frame.width, frame.height);
    director->replaceScene(scene);
    return true;
}

void tryRelayout(float dt)
{
    if (ScreenFit::fitsFrame() || relayOutRunningScreen()) {
        engine::Director::getInstance()->getScheduler()->unschedule(&s_schedulerTarget, kRelayoutKey);
    }
}

} // namespace

void ScreenFit::setUp()
{
    engine::Director* director = engine::Director::getInstance();
    STVisibleRect::setupVisibleRect(director->getFrameSize(),
                                    engine::Size(GameApplication::kDesignWidth, GameApplication::kDesignHeight));
    const engine::Size& layout = STVisibleRect::getRealDesignSize();
    director->setDesignResolutionSize(layout.width, layout.height, engine::ResolutionPolicy::NoBorder);
    director->setClearColor(engine::Color4F{0.0f, 0.0f, 0.0f, 1.0f});
}

bool ScreenFit::fitsFrame()
{
    const engine::Size& frame = engine::Director::getInstance()->getFrameSize();
    const engine::Size& laidOut = STVisibleRect::getFrameSize();
    if (frame.height <= 0.0f || laidOut.height <= 0.0f) {
        return false;
    }
    // The same shape gives the same layout space to well under a point.
    return std::fabs(frame.width / frame.height - laidOut.width / laidOut.height) < 1e-3f;
}

void ScreenFit::frameChanged()
{
    engine::Director* director = engine::Director::getInstance();
    const engine::Size& layout = STVisibleRect::getRealDesignSize();
    engine::Scheduler* scheduler = director->getScheduler();
    scheduler->unschedule(&s_schedulerTarget, kRelayoutKey);
    if (fitsFrame()) {
        director->setDesignResolutionSize(layout.width, layout.height, engine::ResolutionPolicy::NoBorder);
        director->setClearColor(engine::Color4F{0.0f, 0.0f, 0.0f, 1.0f});
        return;
    }
    director->setDesignResolutionSize(layout.width, layout.height, engine::ResolutionPolicy::ShowAll);
    director->matchBarsToPicture();
    scheduler->schedule(tryRelayout, &s_schedulerTarget, kRelayoutKey, kSettleSeconds,
                        engine::Scheduler::kRepeatForever, kSettleSeconds, false);
}

void ScreenFit::beforeNextScreen()
{
    if (fitsFrame()) {
        return;
    }
    setUp();
    const engine::Size& frame = engine::Director::getInstance()->getFrameSize();
    engine::log("ScreenFit: the next screen is laid out for %.0f x %.0f pixels", frame.width, frame.height);
}
