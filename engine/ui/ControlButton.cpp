/*
 * Turns touches into button events and shows the background that fits the state. A press starts in
 * touchBegan, which sets m_pushed; moves switch the highlight and send drag events, and the end or
 * cancel clears m_pushed before its event goes out. Highlight changes go through the virtual
 * setHighlighted, which also runs the zoom, except in abandonPress, which resets the button at
 * once. needsLayout keeps the size, background placement and visibility in step with the state.
 */
#include "engine/ui/ControlButton.h"

#include "engine/actions/IntervalActions.h"

namespace engine {

namespace {

// Backgrounds lie under anything the game adds to a button.
constexpr int kBackgroundZ = -2;

} // namespace

ControlButton* ControlButton::create()
{
    return createAutoreleased<ControlButton>();
}

ControlButton* ControlButton::create(NineSliceSprite* background)
{
    return createAutoreleased<ControlButton>(background);
}

bool ControlButton::init()
{
    return init(nullptr);
}

bool ControlButton::init(NineSliceSprite* background)
{
    Control::init();
    if (background != nullptr) {
        setBackgroundSpriteForState(background, ControlState::Normal);
        setPreferredSize(background->getOriginalSize());
    }
    needsLayout();
    return true;
}

void ControlButton::setBackgroundSpriteForState(NineSliceSprite* background, ControlState state)
{
    auto found = m_backgrounds.find(state);
    if (found != m_backgrounds.end()) {
        // Setting the same picture again must stop here, or it would be removed with cleanup and
        // then added back.
        if (found->second.get() == background) {
            return;
        }
        // The map entry still holds the old picture while it is detached, so it is erased only
        // afterwards.
        removeChild(found->second.get(), true);
        m_backgrounds.erase(found);
    }
    if (background != nullptr) {
        if (background->getParent() != nullptr) {
            background->removeFromParent(false);
        }
        m_backgrounds[state] = background;
        addChild(background, kBackgroundZ);
    }
    needsLayout();
}

NineSliceSprite* ControlButton::getBackgroundSpriteForState(ControlState state) const
{
    auto found = m_backgrounds.find(state);
    if (found != m_backgrounds.end()) {
        return found->second.get();
    }
    found = m_backgrounds.find(ControlState::Normal);
    return found != m_backgrounds.end() ? found->second.get() : nullptr;
}

void ControlButton::setPreferredSize(const Size& size)
{
    m_preferredSize = size;
    // Both sides must be positive to count. A size of 120 by 0 switches the preference off, and
    // the button follows the shown picture's original size.
    m_hasPreferredSize = size.width > 0.0f && size.height > 0.0f;
    needsLayout();
}

void ControlButton::needsLayout()
{
    NineSliceSprite* shown = getBackgroundSpriteForState(getState());
    Size size = m_hasPreferredSize ? m_preferredSize : (shown != nullptr ? shown->getOriginalSize() : Size::zero());
    // The content size is also the box isTouchInside tests, so the layout decides where the button
    // can be pressed.
    setContentSize(size);
    for (auto& [state, background] : m_backgrounds) {
        background->setPreferredSize(size);
        background->setAnchorPoint(Vec2(0.5f, 0.5f));
        background->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
        background->setVisible(background.get() == shown);
    }
}

void ControlButton::setHighlighted(bool highlighted)
{
    Control::setHighlighted(highlighted);
    stopActionByTag(kZoomActionTag);
    needsLayout();
    if (!m_zoomOnTouchDown) {
        return;
    }
    bool zoomIn = isHighlighted() && isEnabled() && !isSelected();
    // The resting scale is not taken again while zoomed, so repeated highlighting does not
    // compound. From a rest of 0.8 the target stays 0.8 * 1.1 = 0.88.
    if (zoomIn && !m_zoomed) {
        m_restScaleX = getScaleX();
        m_restScaleY = getScaleY();
    }
    if (!zoomIn && !m_zoomed) {
        return; // at rest already
    }
    m_zoomed = zoomIn;
    float factor = zoomIn ? kZoomFactor : 1.0f;
    Action* zoom = ScaleTo::create(kZoomDuration, m_restScaleX * factor, m_restScaleY * factor);
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
}

bool ControlButton::touchBegan(Touch* touch)
{
    if (!isTouchInside(touch) || !isEnabled() || !isVisibleInTree()) {
        return false;
    }
    m_pushed = true;
    setHighlighted(true);
    sendActionsForControlEvents(ControlEvent::TouchDown);
    return true;
}

void ControlButton::touchMoved(Touch* touch)
{
    // A press that can no longer act, for example after the button was disabled, loses its
    // highlight without sending an event.
    if (!isEnabled() || !m_pushed || isSelected()) {
        if (isHighlighted()) {
            setHighlighted(false);
        }
        return;
    }
    // The highlight doubles as a record of whether the touch was inside at the last move.
    // Pressing, moving outside twice and coming back sends DragExit, DragOutside, then DragEnter.
    bool inside = isTouchInside(touch);
    if (inside && !isHighlighted()) {
        setHighlighted(true);
        sendActionsForControlEvents(ControlEvent::DragEnter);
    } else if (inside) {
        sendActionsForControlEvents(ControlEvent::DragInside);
    } else if (isHighlighted()) {
        setHighlighted(false);
        sendActionsForControlEvents(ControlEvent::DragExit);
    } else {
        sendActionsForControlEvents(ControlEvent::DragOutside);
    }
}

void ControlButton::touchEnded(Touch* touch)
{
    if (!m_pushed) {
        return;
    }
    // Cleared before any handler runs, so a handler sees the press as finished. If the button was
    // disabled during the press, it ends here without an event.
    m_pushed = false;
    setHighlighted(false);
    if (!isEnabled()) {
        return;
    }
    sendActionsForControlEvents(isTouchInside(touch) ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void ControlButton::touchCancelled(Touch* touch)
{
    if (!m_pushed) {
        return;
    }
    m_pushed = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEvent::TouchCancel);
}

void ControlButton::abandonPress()
{
    if (!m_pushed) {
        return;
    }
    // No event and no animation: the button may be leaving the stage.
    m_pushed = false;
    // Calls the base version to avoid starting a zoom back; the resting scale is restored directly
    // below instead.
    Control::setHighlighted(false);
    stopActionByTag(kZoomActionTag);
    if (m_zoomed) {
        setScale(m_restScaleX, m_restScaleY);
        m_zoomed = false;
    }
    needsLayout();
}

} // namespace engine
