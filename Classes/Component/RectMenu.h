// A menu made to live inside a scroll strip: it never swallows a touch, so a drag that starts on
// an item still scrolls the strip, and a touch that moved at all activates nothing on release.
// Items outside the visible window of an enclosing scroll view cannot be touched.
#pragma once

#include <vector>

#include "engine/ui/Menu.h"

class RectMenu : public engine::Menu {
public:
    static constexpr int kTouchPriority = -128;

    // Auto-released; nullptr when the menu cannot be made. Item i gets z-order i.
    static RectMenu* createWithArray(const std::vector<engine::MenuItem*>& items);
    bool initWithArray(const std::vector<engine::MenuItem*>& items);

    bool isTracking() const { return m_bTracking; }
    bool isTouchMoved() const { return m_bTouchMoved; }

    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch* touch) override;

    void onExit() override;

private:
    // The item under the touch, or none when the touch is outside every enclosing scroll window.
    engine::MenuItem* _itemUnder(engine::Touch* touch) const;
    bool _insideScrollWindows(const engine::Vec2& world) const;
    void _checkTracking(const char* event) const;

    bool m_bTracking = false;
    bool m_bTouchMoved = false;
};
