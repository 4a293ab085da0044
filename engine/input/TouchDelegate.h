// A targeted touch handler: asked about each touch that begins, it claims the touch by returning
// true and then hears that touch's moves, end or cancellation. Every operation does nothing by default.
#pragma once

namespace engine {

class Touch;

class TouchDelegate {
public:
    virtual ~TouchDelegate() = default;

    // True claims the touch: this handler then gets its moves and its end or cancellation.
    virtual bool touchBegan(Touch* /*touch*/) { return false; }
    virtual void touchMoved(Touch* /*touch*/) {}
    virtual void touchEnded(Touch* /*touch*/) {}
    // The touch was taken away (the system interrupted it, or a newer touch reused its id).
    virtual void touchCancelled(Touch* /*touch*/) {}
};

} // namespace engine
