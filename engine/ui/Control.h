// The base of push-button style controls: a state (normal, highlighted, disabled, selected) and
// target-action events. A control takes touches while it is enabled, visible and on stage.
#pragma once

#include <functional>
#include <vector>

#include "engine/scene/Layer.h"

namespace engine {

class Touch;

// Bit flags: a registration may listen to several events at once.
enum class ControlEvent : unsigned {
    None = 0,
    TouchDown = 1u << 0,      // a touch began inside
    DragInside = 1u << 1,     // the touch moved and is inside
    DragOutside = 1u << 2,    // the touch moved and is outside
    DragEnter = 1u << 3,      // the touch came back inside
    DragExit = 1u << 4,       // the touch went outside
    TouchUpInside = 1u << 5,  // the touch ended inside
    TouchUpOutside = 1u << 6, // the touch ended outside
    TouchCancel = 1u << 7,    // the touch was taken away
    ValueChanged = 1u << 8,
};

constexpr ControlEvent operator|(ControlEvent a, ControlEvent b)
{
    return static_cast<ControlEvent>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

constexpr bool hasEvent(ControlEvent set, ControlEvent event)
{
    return (static_cast<unsigned>(set) & static_cast<unsigned>(event)) != 0;
}

enum class ControlState { Normal, Highlighted, Disabled, Selected };

class Control : public Layer {
public:
    using Handler = std::function<void(Ref* sender, ControlEvent event)>;
    static constexpr int kDefaultTouchPriority = 0;

    Control() = default;
    bool init();

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    virtual void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    virtual void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    // Disabled wins over selected, selected over highlighted.
    ControlState getState() const;

    // The target is only a key for removal; it is not retained.
    void addTargetWithActionForControlEvents(void* target, Handler handler, ControlEvent events);
    template<typename T>
    void addTargetWithActionForControlEvents(T* target, void (T::*action)(Ref*, ControlEvent), ControlEvent events)
    {
        addTargetWithActionForControlEvents(
            static_cast<void*>(target), [target, action](Ref* sender, ControlEvent e) { (target->*action)(sender, e); },
            events);
    }
    template<typename T>
    void addTargetWithActionForControlEvents(T* target, void (T::*action)(Ref*), ControlEvent events)
    {
        addTargetWithActionForControlEvents(
            static_cast<void*>(target), [target, action](Ref* sender, ControlEvent) { (target->*action)(sender); },
            events);
    }
    // Drops the target's registrations for these events (every target when target is null).
    void removeTargetWithActionForControlEvents(void* target, ControlEvent events);
    // Runs the handlers of each event in the set, in registration order.
    void sendActionsForControlEvents(ControlEvent events);

    // The touch lies in the control's own box (0, 0, content size).
    bool isTouchInside(const Touch* touch) const;
    // Turning touch off drops a press in progress.
    void setTouchEnabled(bool enabled) override;

    void onExit() override;

protected:
    // The look follows the state; subclasses lay themselves out here.
    virtual void needsLayout() {}
    // A press in progress ends without an event (touch switched off, control left the stage).
    virtual void abandonPress() {}

private:
    struct Registration {
        void* target = nullptr;
        Handler handler;
        ControlEvent events = ControlEvent::None;
    };

    std::vector<Registration> m_registrations;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
};

} // namespace engine
