// The demo scene: a few coloured shapes drawn in memory that float about by actions; tapping the
// yellow square spins it, the red disc jumps, dragging the blue square moves it.
#pragma once

#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace hosts {

class DemoLayer : public engine::Layer {
public:
    static engine::Scene* scene();
    static DemoLayer* create();
    bool init();

    void onEnter() override;
    void onExit() override;

    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch* touch) override;

private:
    // Children of the layer, owned by it.
    engine::Sprite* m_pSpinner = nullptr;
    engine::Sprite* m_pJumper = nullptr;
    engine::Sprite* m_pDragged = nullptr;
    int m_iDragTouch = -1;
};

} // namespace hosts
