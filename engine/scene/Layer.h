// A full-screen container node: the size of the layout space, placed by its lower-left corner.
// Game screens derive from it. A layer can take touches as a targeted handler while it is on stage.
#pragma once

#include "engine/input/TouchDelegate.h"
#include "engine/scene/Node.h"

namespace engine {

class Layer : public Node, public TouchDelegate {
public:
    Layer() = default;
    static Layer* create();
    bool init();

    // Touch handling is off by default. While it is on and the layer is on stage, the layer is a
    // targeted handler of the touch dispatcher with its priority and swallow flag.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    // Changing either while registered registers the layer again (a claimed touch is dropped).
    void setTouchPriority(int priority);
    int getTouchPriority() const { return m_touchPriority; }
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return m_swallowsTouches; }

    void onEnter() override;
    void onExit() override;

protected:
    // Registers with the layer's own priority and swallow flag; a subclass may register otherwise.
    virtual void registerWithTouchDispatcher();
    void unregisterFromTouchDispatcher();
    void reregisterIfNeeded();

private:
    bool m_touchEnabled = false;
    int m_touchPriority = 0;
    bool m_swallowsTouches = true;
};

} // namespace engine
