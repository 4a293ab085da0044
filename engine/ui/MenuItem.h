// A tappable entry of a menu: an enabled flag, a highlight while the finger is on it, and a
// call-back that runs when the menu activates it.
#pragma once

#include <functional>

#include "engine/scene/Node.h"

namespace engine {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    MenuItem() = default;
    static MenuItem* create();
    static MenuItem* create(Callback callback);
    bool init();
    bool init(Callback callback);

    void setCallback(Callback callback) { m_callback = std::move(callback); }
    // A member function of the target as the call-back; the target is not retained.
    template<typename T>
    void setTarget(T* target, void (T::*handler)(Ref*))
    {
        if (target == nullptr || handler == nullptr) {
            m_callback = nullptr;
            return;
        }
        m_callback = [target, handler](Ref* sender) { (target->*handler)(sender); };
    }

    // Runs the call-back when the item is enabled.
    virtual void activate();
    virtual void selected() { m_selected = true; }
    virtual void unselected() { m_selected = false; }
    bool isSelected() const { return m_selected; }
    virtual void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    // The item's box in its parent's space.
    Rect rect() const { return getBoundingBox(); }
    // True when the world point lies in the item's own box (0, 0, content size).
    bool containsWorldPoint(const Vec2& worldPoint) const;

private:
    Callback m_callback;
    bool m_enabled = true;
    bool m_selected = false;
};

} // namespace engine
