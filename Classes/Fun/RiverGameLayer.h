// The hopping game on the river: the bee hops over lily leaves and sails away in a boat.
#pragma once

#include "Classes/Fun/HopGameLayer.h"

class RiverGameLayer : public HopGameLayer {
public:
    RiverGameLayer() = default;
    // A new scene holding a new game.
    static engine::Scene* scene();
    // Auto-released; nullptr when the game cannot be built.
    static RiverGameLayer* create();
    bool init();

protected:
    void _resetGame() override;
    void _launchVehicle(engine::Sprite* vehicle, const engine::Vec2& beePosition) override;
    engine::Vec2 _finishGoal(engine::Sprite* copyOnVehicle) const override;
};
