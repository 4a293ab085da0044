#include "engine/ui/MenuItem.h"

#include "engine/base/RefPtr.h"

namespace engine {

MenuItem* MenuItem::create()
{
    return createAutoreleased<MenuItem>();
}

MenuItem* MenuItem::create(Callback callback)
{
    return createAutoreleased<MenuItem>(std::move(callback));
}

bool MenuItem::init()
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // An item's tint and fade reach its pictures.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

bool MenuItem::init(Callback callback)
{
    init();
    m_callback = std::move(callback);
    return true;
}

void MenuItem::activate()
{
    if (!m_enabled || !m_callback) {
        return;
    }
    // The call-back may remove the item (or the whole menu); keep both alive until it returns.
    RefPtr<MenuItem> keep(this);
    Callback callback = m_callback;
    callback(this);
}

bool MenuItem::containsWorldPoint(const Vec2& worldPoint) const
{
    // Scaled to nothing (still popping in, or popped away): there is nothing to touch.
    AffineTransform toWorld = getNodeToWorldTransform();
    if (toWorld.a * toWorld.d - toWorld.b * toWorld.c == 0.0f) {
        return false;
    }
    Vec2 local = convertToNodeSpace(worldPoint);
    return Rect(Vec2::zero(), getContentSize()).containsPoint(local);
}

} // namespace engine
