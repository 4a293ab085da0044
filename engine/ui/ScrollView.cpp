/*
 * Scrolls by moving a container node inside a fixed window; the container's position is itself the
 * scroll offset. A drag runs from touchBegan through touchMoved to touchEnded, which starts a
 * glide after a flick or else springs the content back into range, and a finished glide ends in
 * the same spring back. Drags, glides and jumps set the position through placeContainer, while a
 * timed move is an action on the container. touchBegan and the offset setters call stopMotion
 * first, so that an earlier glide or animation lets go of the position.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

// One key for each scheduled job, so that the drag's clock, the glide and the notices of an
// animation can be stopped separately.
constexpr const char* kTrackKey = "ScrollView.track";
constexpr const char* kGlideKey = "ScrollView.glide";
constexpr const char* kAnimateKey = "ScrollView.animate";
// A glide loses about 5 % of its speed per 60 Hz frame, much faster past an end.
constexpr float kGlideDecay = 3.0f;
constexpr float kOutsideDecay = 25.0f;
// Slower than this (points per second) the glide is over.
constexpr float kMinGlideSpeed = 10.0f;
// A finger that rested this long before lifting does not flick.
constexpr float kFlickWindow = 0.1f;
// Two moves in one frame must not make an endless speed.
constexpr float kMinMoveInterval = 1.0f / 120.0f;

} // namespace

ScrollView* ScrollView::create()
{
    return createAutoreleased<ScrollView>();
}

ScrollView* ScrollView::create(const Size& viewSize, Node* container)
{
    return createAutoreleased<ScrollView>(viewSize, container);
}

ScrollView::~ScrollView()
{
    // A container kept alive elsewhere must not run an animation that calls back into this view.
    if (m_container) {
        m_container->stopActionByTag(kScrollActionTag);
    }
}

bool ScrollView::init()
{
    return init(Size(200.0f, 200.0f), nullptr);
}

bool ScrollView::init(const Size& viewSize, Node* container)
{
    Layer::init();
    // A drag that starts on an item inside must still reach the item's own handler.
    setSwallowsTouches(false);
    setTouchEnabled(true);
    // Set before setContainer, which derives the drag limits from it.
    m_viewSize = viewSize;
    Node::setContentSize(viewSize);
    if (container == nullptr) {
        container = Layer::create();
    }
    setContainer(container);
    return true;
}

void ScrollView::setViewSize(const Size& size)
{
    m_viewSize = size;
    // Called on Node directly, because the override in this class would resize the container
    // instead of the view.
    Node::setContentSize(size);
    updateInset();
}

void ScrollView::setContainer(Node* container)
{
    if (container == nullptr || container == m_container.get()) {
        return;
    }
    // The action to stop runs on the old container, so this has to come before m_container
    // changes.
    stopMotion();
    if (m_container) {
        removeChild(m_container.get(), true);
    }
    // The reference is taken before the node leaves its old parent, which may have held the last
    // one.
    m_container = container;
    if (container->getParent() != nullptr) {
        container->removeFromParent(false);
    }
    // With the anchor honoured and at the lower left, the container's position equals the content
    // offset; the range below counts on that.
    container->ignoreAnchorPointForPosition(false);
    container->setAnchorPoint(Vec2::zero());
    container->setPosition(Vec2::zero());
    addChild(container);
    updateInset();
}

void ScrollView::setContentSize(const Size& size)
{
    if (!m_container) {
        Node::setContentSize(size); // during construction, before there is a container
        return;
    }
    m_container->setContentSize(size);
    updateInset();
}

Size ScrollView::getContainerSize() const
{
    return m_container ? m_container->getContentSize() : Size::zero();
}

Vec2 ScrollView::minContainerOffset() const
{
    if (!m_container) {
        return Vec2::zero();
    }
    // A 200 x 200 view over a 300 x 500 container at scale 1 gives (-100, -300), which brings the
    // two top right corners together. Over a 100 x 120 container it gives (0, 80), where the left
    // edges meet and the top edges meet at 200.
    const Size& s = m_container->getContentSize();
    float x = m_viewSize.width - s.width * m_container->getScaleX();
    float y = m_viewSize.height - s.height * m_container->getScaleY();
    // A container smaller than the view rests at the view's top left.
    return {std::min(0.0f, x), y};
}

Vec2 ScrollView::maxContainerOffset() const
{
    Vec2 low = minContainerOffset();
    // A container shorter than the view has the same vertical minimum and maximum, so it has one
    // resting height.
    return {0.0f, std::max(0.0f, low.y)};
}

void ScrollView::updateInset()
{
    Vec2 margin(m_viewSize.width * kBounceMargin, m_viewSize.height * kBounceMargin);
    // For a 200 x 200 view the margin is 40 points, so a resting range of -300 to 0 can be dragged
    // from -340 to 40.
    m_touchLimitMax = maxContainerOffset() + margin;
    m_touchLimitMin = minContainerOffset() - margin;
}

Vec2 ScrollView::getContentOffset() const
{
    return m_container ? m_container->getPosition() : Vec2::zero();
}

Vec2 ScrollView::restrictToDirection(const Vec2& v) const
{
    switch (m_direction) {
    case ScrollViewDirection::None:
        return Vec2::zero();
    case ScrollViewDirection::Horizontal:
        return {v.x, 0.0f};
    case ScrollViewDirection::Vertical:
        return {0.0f, v.y};
    case ScrollViewDirection::Both:
        break;
    }
    return v;
}

Vec2 ScrollView::clampTo(const Vec2& offset, const Vec2& low, const Vec2& high) const
{
    // std::clamp requires a lower bound that is not above the upper one, so each pair is put in
    // order first.
    return {std::clamp(offset.x, std::min(low.x, high.x), std::max(low.x, high.x)),
            std::clamp(offset.y, std::min(low.y, high.y), std::max(low.y, high.y))};
}

void ScrollView::placeContainer(const Vec2& offset)
{
    if (!m_container) {
        return;
    }
    Vec2 target = m_bounceable ? offset : clampTo(offset, minContainerOffset(), maxContainerOffset());
    // A position that does not change sends the delegate no notice.
    if (target == m_container->getPosition()) {
        return;
    }
    m_container->setPosition(target);
    notifyScrolled();
}

void ScrollView::notifyScrolled()
{
    if (m_delegate != nullptr) {
        m_delegate->scrollViewDidScroll(this);
    }
}

void ScrollView::stopMotion()
{
    if (m_container) {
        m_container->stopActionByTag(kScrollActionTag);
    }
    unschedule(kGlideKey);
    unschedule(kAnimateKey);
    m_decelerating = false;
    m_animating = false;
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated)
{
    if (animated) {
        setContentOffsetInDuration(offset, kBounceDuration);
        return;
    }
    stopMotion();
    placeContainer(offset);
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float duration)
{
    if (!m_container) {
        return;
    }
    stopMotion();
    if (duration <= 0.0f) {
        placeContainer(offset);
        return;
    }
    // The action sets the position without going through placeContainer, so a view without bounce
    // has to limit the target beforehand.
    Vec2 target = m_bounceable ? offset : clampTo(offset, minContainerOffset(), maxContainerOffset());
    // The call-back runs after the move is complete: it ends the repeated notices scheduled below
    // and sends one more, so that the delegate sees the final position.
    Action* move = Sequence::create({MoveTo::create(duration, target), CallFunc::create([this]() {
                                         unschedule(kAnimateKey);
                                         m_animating = false;
                                         notifyScrolled();
                                     })});
    move->setTag(kScrollActionTag);
    m_animating = true;
    m_container->runAction(move);
    schedule([this](float) { notifyScrolled(); }, kAnimateKey);
}

void ScrollView::forgetTouch()
{
    if (m_touch) {
        // The old touch may still be claimed (its end never came): let it go for good.
        TouchDispatcher::getInstance()->releaseClaimedTouch(this, m_touch.get());
    }
    m_touch = nullptr;
    m_dragging = false;
    m_touchMoved = false;
    unschedule(kTrackKey);
}

bool ScrollView::touchBegan(Touch* touch)
{
    if (touch == nullptr || !isVisibleInTree() || !m_container) {
        return false;
    }
    // Dropped before the hit test, so that a new touch outside the view also clears a drag that
    // never ended.
    forgetTouch();
    Vec2 local = convertToNodeSpace(touch->getLocation());
    if (!Rect(Vec2::zero(), m_viewSize).containsPoint(local)) {
        return false;
    }
    // Reached only by a touch inside the view: the finger catches moving content, while a touch
    // elsewhere lets it run on.
    stopMotion();
    m_touch = touch;
    m_dragging = true;
    m_lastPoint = local;
    m_velocity = Vec2::zero();
    m_sinceMove = 0.0f;
    // Adds up frame time since the last scrolling move; touchMoved divides by it, and touchEnded
    // reads it as the time the finger rested.
    schedule([this](float dt) { m_sinceMove += dt; }, kTrackKey);
    return true;
}

void ScrollView::touchMoved(Touch* touch)
{
    if (!m_dragging || touch == nullptr || touch != m_touch.get()) {
        return;
    }
    Vec2 local = convertToNodeSpace(touch->getLocation());
    Vec2 delta = restrictToDirection(local - m_lastPoint);
    m_lastPoint = local;
    // A move that the direction cancels leaves the speed and the clock alone, so sideways jitter
    // in a vertical view does not count as scrolling.
    if (delta == Vec2::zero()) {
        return;
    }
    m_touchMoved = true;
    // A second move in the same frame finds m_sinceMove at 0; a step of 4 points then counts as 4
    // / (1/120) = 480 points per second.
    m_velocity = delta / std::max(m_sinceMove, kMinMoveInterval);
    m_sinceMove = 0.0f;
    Vec2 offset = clampTo(getContentOffset() + delta, m_touchLimitMin, m_touchLimitMax);
    placeContainer(offset);
}

void ScrollView::touchEnded(Touch* touch)
{
    if (!m_dragging || touch != m_touch.get()) {
        return;
    }
    bool flick = m_touchMoved && m_sinceMove < kFlickWindow && m_velocity.length() > kMinGlideSpeed;
    // m_touchMoved is left as it is, so isTouchMoved still answers for this touch until
    // forgetTouch clears it.
    m_touch = nullptr;
    m_dragging = false;
    unschedule(kTrackKey);
    if (flick) {
        startDeceleration();
    } else {
        relocateContainer(true);
    }
}

void ScrollView::touchCancelled(Touch* touch)
{
    if (!m_dragging || touch != m_touch.get()) {
        return;
    }
    m_touch = nullptr;
    m_dragging = false;
    unschedule(kTrackKey);
    relocateContainer(true);
}

void ScrollView::startDeceleration()
{
    m_decelerating = true;
    schedule([this](float dt) { decelerate(dt); }, kGlideKey);
}

void ScrollView::decelerate(float dt)
{
    Vec2 low = minContainerOffset();
    Vec2 high = maxContainerOffset();
    Vec2 offset = getContentOffset();
    bool outside = clampTo(offset, low, high) != offset;
    // Decay by the exponent of dt gives the same slowdown at different frame rates. From 600
    // points per second a glide inside the range reaches 10 after ln(60) / 3, about 1.4 seconds;
    // past an end, one frame of 1/60 second already cuts 600 to about 395.
    m_velocity = m_velocity * std::exp(-(outside ? kOutsideDecay : kGlideDecay) * dt);
    Vec2 next = clampTo(offset + restrictToDirection(m_velocity * dt), m_touchLimitMin, m_touchLimitMax);
    // Stopped by a limit: that way is done.
    if (next.x != offset.x + m_velocity.x * dt) {
        m_velocity.x = 0.0f;
    }
    if (next.y != offset.y + m_velocity.y * dt) {
        m_velocity.y = 0.0f;
    }
    placeContainer(next);
    // Without bounce placeContainer has already held the content at the end, so the speed is
    // dropped and the glide finishes in this same call.
    if (!m_bounceable && clampTo(next, low, high) != next) {
        m_velocity = Vec2::zero();
    }
    if (m_velocity.length() < kMinGlideSpeed) {
        unschedule(kGlideKey);
        m_decelerating = false;
        // A glide that died in the margin is still out of range here and needs the spring back.
        relocateContainer(true);
    }
}

void ScrollView::relocateContainer(bool animated)
{
    Vec2 offset = getContentOffset();
    // Content already in range yields an equal target and is left alone; a vertical offset of 30
    // with a maximum of 0 goes back to 0.
    Vec2 target = clampTo(offset, minContainerOffset(), maxContainerOffset());
    if (target != offset) {
        setContentOffset(target, animated);
    }
}

void ScrollView::onExit()
{
    forgetTouch();
    stopMotion();
    Layer::onExit();
}

void ScrollView::visit(Renderer* renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
                       const Color3B& parentColor)
{
    if (!isVisible() || !m_clipping || renderer == nullptr) {
        Layer::visit(renderer, parentToWorld, parentOpacity, parentColor);
        return;
    }
    // The transform passed in is the parent's, so the view's own is applied first to get the clip
    // box in world space.
    AffineTransform world = getNodeToParentTransform().then(parentToWorld);
    renderer->pushScissor(world.applyToRect(Rect(Vec2::zero(), m_viewSize)));
    Layer::visit(renderer, parentToWorld, parentOpacity, parentColor);
    renderer->popScissor();
}

} // namespace engine
