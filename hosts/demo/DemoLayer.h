// The demo scene: a few coloured shapes drawn in memory that move on their own; tapping the
// yellow disc spins it, dragging the blue square moves it. Lets both hosts be tried without a game.
#pragma once

#include <vector>

#include "engine/input/TouchDelegate.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace hosts {

class DemoLayer : public engine::Layer, public engine::TouchDelegate {
public:
    static engine::Scene* scene();
    static DemoLayer* create();
    bool init();

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch* touch) override;

private:
    struct Floater {
        engine::Sprite* sprite;  // a child of the layer
        engine::Vec2 centre;
        float radius;
        float speed;
        float phase;
    };

    engine::Sprite* m_pSpinner = nullptr;  // children of the layer, owned by it
    engine::Sprite* m_pDragged = nullptr;
    std::vector<Floater> m_floaters;
    float m_fTime = 0.0f;
    float m_fSpinLeft = 0.0f;
    int m_iDragTouch = -1;
};

} // namespace hosts
