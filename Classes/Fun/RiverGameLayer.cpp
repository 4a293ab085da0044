/*
 * Supplies the shared hopping game with its river pictures and pace, its restart through
 * GameController, the boat's two-leg trip and the goal of the bee's last hop.
 */
#include "Classes/Fun/RiverGameLayer.h"

#include "Classes/Scene/GameController.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

namespace {

// The divisor of 3.5 moves the backdrop about 0.29 of W x s per hop, against 0.33 for a divisor of
// 3.
constexpr HopGameKind kRiver = {
    "Fun/bg_river.jpg",
    "Fun/heye_1.png",
    "Fun/heye_2.png",
    3.5f, // the water drifts more slowly than the leaves
    "Fun/chuan_2.png",
};

} // namespace

engine::Scene* RiverGameLayer::scene()
{
    return wrapInScene(create());
}

RiverGameLayer* RiverGameLayer::create()
{
    return engine::createAutoreleased<RiverGameLayer>();
}

bool RiverGameLayer::init()
{
    return initWithKind(kRiver);
}

void RiverGameLayer::_resetGame()
{
    engine::log("RiverGameLayer::_resetGame==>a fresh game");
    GameController::getInstance()->enterRiverGameScene();
}

void RiverGameLayer::_launchVehicle(engine::Sprite* vehicle, const engine::Vec2& beePosition)
{
    // The boat comes in, takes the bee and sails off to the right.
    vehicle->setPosition(beePosition.x, beePosition.y - 50.0f);
    // Both legs are relative: 300 left, then 600 right, so after 2.5 s the boat is 300 points
    // right of where it started.
    vehicle->runAction(engine::Sequence::create({
        engine::MoveBy::create(1.25f, engine::Vec2(-300.0f, 0.0f)),
        engine::MoveBy::create(1.25f, engine::Vec2(600.0f, 0.0f)),
    }));
}

engine::Vec2 RiverGameLayer::_finishGoal(engine::Sprite* copyOnVehicle) const
{
    const engine::Node* vehicle = copyOnVehicle->getParent();
    const engine::Vec2 world = vehicle->convertToWorldSpace(copyOnVehicle->getPosition());
    // The 150 points are added after the conversion, so they count in this layer's units, not in
    // world units.
    return convertToNodeSpace(world) + engine::Vec2(150.0f, 0.0f);
}
