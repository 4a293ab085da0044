/*
 * Keeps a control's state flags and its list of event handlers, and delivers events to them.
 * Changing a flag calls needsLayout, through which a subclass updates its look from getState.
 * Subclasses turn touches into events with isTouchInside and sendActionsForControlEvents, while
 * switching touch off or leaving the stage goes through abandonPress.
 */
#include "engine/ui/Control.h"

#include "engine/base/RefPtr.h"
#include "engine/input/Touch.h"

namespace engine {

namespace {

// Delivery walks this table, so an event missing here would never reach a handler, and a combined
// set is sent in this order.
constexpr ControlEvent kEventsInOrder[] = {
    ControlEvent::TouchDown,      ControlEvent::DragInside,  ControlEvent::DragOutside,
    ControlEvent::DragEnter,      ControlEvent::DragExit,    ControlEvent::TouchUpInside,
    ControlEvent::TouchUpOutside, ControlEvent::TouchCancel, ControlEvent::ValueChanged,
};

} // namespace

bool Control::init()
{
    Layer::init();
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Size::zero());
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    setTouchPriority(kDefaultTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

void Control::setEnabled(bool enabled)
{
    m_enabled = enabled;
    needsLayout();
}

void Control::setSelected(bool selected)
{
    m_selected = selected;
    needsLayout();
}

void Control::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    needsLayout();
}

ControlState Control::getState() const
{
    if (!m_enabled) {
        return ControlState::Disabled;
    }
    if (m_selected) {
        return ControlState::Selected;
    }
    return m_highlighted ? ControlState::Highlighted : ControlState::Normal;
}

void Control::addTargetWithActionForControlEvents(void* target, Handler handler, ControlEvent events)
{
    // Calling an empty std::function throws, so one is never stored.
    if (!handler || events == ControlEvent::None) {
        return;
    }
    m_registrations.push_back(Registration{target, std::move(handler), events});
}

void Control::removeTargetWithActionForControlEvents(void* target, ControlEvent events)
{
    // Clears bits rather than whole entries: a registration for TouchDown and TouchUpInside (1 +
    // 32 = 33) that loses TouchUpInside keeps 1. Entries left with no bits are erased after the
    // loop, since erasing during it would invalidate the iteration.
    const auto drop = static_cast<unsigned>(events);
    for (Registration& r : m_registrations) {
        if (target == nullptr || r.target == target) {
            r.events = static_cast<ControlEvent>(static_cast<unsigned>(r.events) & ~drop);
        }
    }
    std::erase_if(m_registrations, [](const Registration& r) { return r.events == ControlEvent::None; });
}

void Control::sendActionsForControlEvents(ControlEvent events)
{
    // A handler may remove the control or change the registrations: work on a copy, keep it alive.
    RefPtr<Control> keep(this);
    // Because of the copy, a registration removed by a handler still runs in this send, and one
    // added waits for the next.
    std::vector<Registration> registrations = m_registrations;
    for (ControlEvent event : kEventsInOrder) {
        if (!hasEvent(events, event)) {
            continue;
        }
        for (const Registration& r : registrations) {
            if (hasEvent(r.events, event)) {
                r.handler(this, event);
            }
        }
    }
}

bool Control::isTouchInside(const Touch* touch) const
{
    if (touch == nullptr) {
        return false;
    }
    Vec2 local = convertToNodeSpace(touch->getLocation());
    return Rect(Vec2::zero(), getContentSize()).containsPoint(local);
}

void Control::setTouchEnabled(bool enabled)
{
    // The press is dropped first, since with touch off no end or cancel can be relied on to close
    // it.
    if (!enabled) {
        abandonPress();
    }
    Layer::setTouchEnabled(enabled);
}

void Control::onExit()
{
    abandonPress();
    Layer::onExit();
}

} // namespace engine
