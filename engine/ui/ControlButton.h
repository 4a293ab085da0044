// A push button drawn by a stretchable picture per state (a missing state shows the normal one),
// all stretched to the preferred size. While pressed it zooms a little; setHighlighted is virtual
// so that a button can zoom its own way.
#pragma once

#include <map>

#include "engine/base/RefPtr.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/ui/Control.h"

namespace engine {

class ControlButton : public Control {
public:
    // The tag of the zoom action, so that a new press stops the old zoom.
    static constexpr int kZoomActionTag = 0x20A0;
    static constexpr float kZoomDuration = 0.05f;
    static constexpr float kZoomFactor = 1.1f;

    ControlButton() = default;
    static ControlButton* create();
    // The picture is the normal-state background; the preferred size starts as its size.
    static ControlButton* create(NineSliceSprite* background);
    bool init();
    bool init(NineSliceSprite* background);

    void setBackgroundSpriteForState(NineSliceSprite* background, ControlState state);
    // The background shown in that state (the normal one when the state has none).
    NineSliceSprite* getBackgroundSpriteForState(ControlState state) const;
    // Every background is stretched to it; the content size follows it.
    void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return m_preferredSize; }

    void setZoomOnTouchDown(bool zoom) { m_zoomOnTouchDown = zoom; }
    bool getZoomOnTouchDown() const { return m_zoomOnTouchDown; }
    // The state changes, the look follows, and (when zooming) the button scales to 1.1 times its
    // resting scale in 0.05 s while highlighted, enabled and not selected, and back otherwise.
    void setHighlighted(bool highlighted) override;
    bool isPushed() const { return m_pushed; }

    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;

protected:
    void needsLayout() override;
    void abandonPress() override;

private:
    std::map<ControlState, RefPtr<NineSliceSprite>> m_backgrounds;
    Size m_preferredSize;
    bool m_hasPreferredSize = false;
    bool m_zoomOnTouchDown = true;
    bool m_pushed = false;
    // The scale the button rests at, taken when a zoom starts from rest.
    float m_restScaleX = 1.0f;
    float m_restScaleY = 1.0f;
    bool m_zoomed = false;
};

} // namespace engine
