// A dimmed full-screen layer that takes every touch while it is on stage and hands it to its
// menu only, so nothing below can be touched. One captured touch at a time across all of them.
#pragma once

#include "engine/scene/LayerColor.h"

namespace engine {
class Menu;
}

class ExtensionLayer : public engine::LayerColor {
public:
    static constexpr int kTouchPriority = -129;

    bool init(const engine::Color4B& color);

    void onEnter() override;
    void onExit() override;

    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch* touch) override;

protected:
    engine::Menu* m_pMenu = nullptr; // a descendant of this layer, or none
    bool m_bMenuHasTouch = false;

private:
    static constexpr int kNoTouch = -1;
    // True (and the capture over) when the touch is the one this layer captured.
    bool _endsCapture(engine::Touch* touch);

    int m_iCapturedId = kNoTouch;
};
