// The hopping game on land: the bee hops over tree stumps and rides away on a stone.
#pragma once

#include "Classes/Fun/HopGameLayer.h"

class LandGameLayer : public HopGameLayer {
public:
    LandGameLayer() = default;
    // A new scene holding a new game.
    static engine::Scene* scene();
    // Auto-released; nullptr when the game cannot be built.
    static LandGameLayer* create();
    bool init();

protected:
    void _resetGame() override;
    void _launchVehicle(engine::Sprite* vehicle, const engine::Vec2& beePosition) override;
    engine::Vec2 _finishGoal(engine::Sprite* copyOnVehicle) const override;
};
