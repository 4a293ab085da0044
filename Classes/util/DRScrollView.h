// The scroll strip of the choosers: the engine's scroll view, always asked at priority -128
// without swallowing (so the items inside still hear the touch), starting fresh on every touch,
// and pulled past its ends by a fifth of its width but only a tenth of its height.
#pragma once

#include "engine/ui/ScrollView.h"

class DRScrollView : public engine::ScrollView {
public:
    static constexpr int kTouchPriority = -128;
    static constexpr float kHorizontalBounce = 0.2f;
    static constexpr float kVerticalBounce = 0.1f;

    // Auto-released; the container is the view's own empty one.
    static DRScrollView* create(const engine::Size& viewSize);

    bool touchBegan(engine::Touch* touch) override;

    // How far the container may be dragged, past the maximum and the minimum offset.
    const engine::Vec2& getUpperBounceLimit() const { return m_touchLimitMax; }
    const engine::Vec2& getLowerBounceLimit() const { return m_touchLimitMin; }

protected:
    void registerWithTouchDispatcher() override;
    void updateInset() override;
};
