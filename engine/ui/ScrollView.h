// A clipped viewport over a larger container that a finger drags: horizontally, vertically or
// both, past the ends by a margin with a spring back on release, gliding on after a flick.
// The content offset is the container's position; it rests between the minimum and the maximum
// container offset. A touch that begins always starts fresh, even when the last one never ended.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "engine/ui/ScrollViewDelegate.h"

namespace engine {

class Touch;

enum class ScrollViewDirection { None, Horizontal, Vertical, Both };

class ScrollView : public Layer {
public:
    // Margin past each end that a drag may reach, as a share of the view size.
    static constexpr float kBounceMargin = 0.2f;
    // The spring back and setContentOffset(..., true) take this long.
    static constexpr float kBounceDuration = 0.15f;
    static constexpr int kScrollActionTag = 0x20A1;

    ScrollView() = default;
    ~ScrollView() override;
    // A 200 x 200 view over an empty container.
    static ScrollView* create();
    // With a null container the view makes its own empty one.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    bool init();
    bool init(const Size& viewSize, Node* container);

    void setViewSize(const Size& size);
    const Size& getViewSize() const { return m_viewSize; }
    // The container's lower-left corner is placed at the content offset.
    void setContainer(Node* container);
    Node* getContainer() const { return m_container.get(); }
    // The size of the container (the view's own size is the view size).
    void setContentSize(const Size& size) override;
    Size getContainerSize() const;

    void setDirection(ScrollViewDirection direction) { m_direction = direction; }
    ScrollViewDirection getDirection() const { return m_direction; }
    // Without bounce the content never leaves [minimum, maximum].
    void setBounceable(bool bounceable) { m_bounceable = bounceable; }
    bool isBounceable() const { return m_bounceable; }
    void setClippingToBounds(bool clipping) { m_clipping = clipping; }
    bool isClippingToBounds() const { return m_clipping; }
    void setDelegate(ScrollViewDelegate* delegate) { m_delegate = delegate; }
    ScrollViewDelegate* getDelegate() const { return m_delegate; }

    // At once, or animated over kBounceDuration. Stops a glide or an animation in progress.
    void setContentOffset(const Vec2& offset, bool animated = false);
    // Animated: the offset reaches the target when the duration is over.
    void setContentOffsetInDuration(const Vec2& offset, float duration);
    Vec2 getContentOffset() const;
    // The offset that shows the container's top right end, and the one that shows its lower left.
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;

    bool isDragging() const { return m_dragging; }
    bool isTouchMoved() const { return m_touchMoved; }
    bool isDecelerating() const { return m_decelerating; }

    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;

    void onExit() override;
    void visit(Renderer* renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
               const Color3B& parentColor) override;

protected:
    // Recomputes how far past the ends a drag may go (from the offsets and the view size).
    virtual void updateInset();
    // Forgets the touch in progress (without a spring back).
    void forgetTouch();
    Vec2 m_touchLimitMin;
    Vec2 m_touchLimitMax;

private:
    Vec2 restrictToDirection(const Vec2& v) const;
    Vec2 clampTo(const Vec2& offset, const Vec2& low, const Vec2& high) const;
    void placeContainer(const Vec2& offset);
    void stopMotion();
    void startDeceleration();
    void decelerate(float dt);
    // Brings the content back between the minimum and the maximum offset.
    void relocateContainer(bool animated);
    void notifyScrolled();

    RefPtr<Node> m_container;
    Size m_viewSize;
    ScrollViewDirection m_direction = ScrollViewDirection::Both;
    bool m_bounceable = true;
    bool m_clipping = true;
    ScrollViewDelegate* m_delegate = nullptr; // not owned

    RefPtr<Touch> m_touch; // the touch being followed
    bool m_dragging = false;
    bool m_touchMoved = false;
    bool m_decelerating = false;
    bool m_animating = false;
    Vec2 m_lastPoint; // in the view's space
    Vec2 m_velocity;  // points per second
    float m_sinceMove = 0.0f;
};

} // namespace engine
