/*
 * Supplies the shared hopping game with its land pictures and pace, and with the steps the base
 * leaves open: restarting through GameController, the vehicle's ride and the goal of the bee's
 * last hop.
 */
#include "Classes/Fun/LandGameLayer.h"

#include "Classes/Scene/GameController.h"
#include "Classes/util/STVisibleRect.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

namespace {

// The base declares its kind as a pointer, so this row has static lifetime instead of being built
// inside init().
constexpr HopGameKind kLand = {
    "Fun/bg_land.jpg",
    "Fun/shuzhuang_1.png",
    "Fun/shuzhuang_2.png",
    3.0f, // the backdrop keeps pace with the stumps
    "Fun/stone.png",
};

} // namespace

engine::Scene* LandGameLayer::scene()
{
    return wrapInScene(create());
}

LandGameLayer* LandGameLayer::create()
{
    return engine::createAutoreleased<LandGameLayer>();
}

bool LandGameLayer::init()
{
    return initWithKind(kLand);
}

void LandGameLayer::_resetGame()
{
    engine::log("LandGameLayer::_resetGame==>a fresh game");
    GameController::getInstance()->enterLandGameScene();
}

void LandGameLayer::_launchVehicle(engine::Sprite* vehicle, const engine::Vec2& beePosition)
{
    namespaceST::STVisibleRect::setPosition(vehicle, beePosition.x, 300.0f, false, true);
    // The move is relative: the vehicle slides 200 points left in 1.25 s from wherever the line
    // above put it.
    vehicle->runAction(engine::MoveBy::create(1.25f, engine::Vec2(-200.0f, 0.0f)));
}

engine::Vec2 LandGameLayer::_finishGoal(engine::Sprite* copyOnVehicle) const
{
    const engine::Node* vehicle = copyOnVehicle->getParent();
    return vehicle->convertToWorldSpace(copyOnVehicle->getPosition()) + engine::Vec2(200.0f, -100.0f);
}
