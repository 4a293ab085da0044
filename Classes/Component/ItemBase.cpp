/*
 * Keeps the sprite registered with the touch dispatcher exactly while it is on stage, and turns
 * the dispatcher's calls into listener calls. touchBegan is the gate: it claims a touch only if
 * isHitBy agrees, and the later phases are passed on without another hit test, so a drag may leave
 * the outline. Listeners are held as bare pointers in the order they were added.
 */
#include "Classes/Component/ItemBase.h"

#include <algorithm>

#include "engine/input/TouchDispatcher.h"

ItemBase* ItemBase::create(const std::string& file)
{
    return engine::createAutoreleased<ItemBase>(file);
}

bool ItemBase::init(const std::string& file)
{
    return initWithFile(file);
}

void ItemBase::setTouchPriority(int priority)
{
    m_iTouchPriority = priority;
    engine::TouchDispatcher* dispatcher = engine::TouchDispatcher::getInstance();
    // The stored value is enough for an item off stage, because onEnter registers with it; a
    // registered one must be moved in the dispatcher as well.
    if (dispatcher->isRegistered(this)) {
        dispatcher->setPriority(this, priority);
    }
}

void ItemBase::addItemTouchDelegate(ItemTouchDelegate* delegate)
{
    if (delegate == nullptr) {
        return;
    }
    // A listener held twice would hear each phase twice.
    if (std::find(m_vTouchDelegates.begin(), m_vTouchDelegates.end(), delegate) != m_vTouchDelegates.end()) {
        return;
    }
    m_vTouchDelegates.push_back(delegate);
}

Polygon ItemBase::getPolygon() const
{
    const engine::Size size = getContentSize();
    // The corners go round the box in order. Swapping two would make the edges cross, and the
    // even-odd test would then miss part of the picture.
    const engine::Vec2 corners[] = {{0.0f, 0.0f}, {size.width, 0.0f}, {size.width, size.height}, {0.0f, size.height}};
    Polygon polygon;
    for (const engine::Vec2& corner : corners) {
        polygon.addVec(convertToWorldSpace(corner));
    }
    return polygon;
}

bool ItemBase::isHitBy(const engine::Touch* touch) const
{
    // The outline is taken afresh for every touch, so it follows the item wherever it went.
    return m_bTouchable && ptInPolygon(touch->getLocation(), getPolygon());
}

bool ItemBase::touchBegan(engine::Touch* touch)
{
    if (!isHitBy(touch)) {
        return false;
    }
    _tellDelegates(Phase::Began, touch);
    return true;
}

void ItemBase::touchMoved(engine::Touch* touch)
{
    _tellDelegates(Phase::Moved, touch);
}

void ItemBase::touchEnded(engine::Touch* touch)
{
    _tellDelegates(Phase::Ended, touch);
}

void ItemBase::touchCancelled(engine::Touch* touch)
{
    _tellDelegates(Phase::Ended, touch);
}

void ItemBase::onEnter()
{
    engine::Sprite::onEnter();
    engine::TouchDispatcher::getInstance()->addTargetedDelegate(this, m_iTouchPriority, true);
}

void ItemBase::onExit()
{
    // The dispatcher was given this object itself, so the item has to be taken out before it
    // leaves the stage.
    engine::TouchDispatcher::getInstance()->removeDelegate(this);
    engine::Sprite::onExit();
}

void ItemBase::_tellDelegates(Phase phase, engine::Touch* touch)
{
    // A copy: a listener may add another listener while it is being called.
    const std::vector<ItemTouchDelegate*> listeners = m_vTouchDelegates;
    // A listener added during the loop hears its first call at the next phase. The copy does not
    // keep listeners alive, so each must live as long as touches can reach the item.
    for (ItemTouchDelegate* listener : listeners) {
        switch (phase) {
        case Phase::Began:
            listener->itemTouchDidBegan(this, touch);
            break;
        case Phase::Moved:
            listener->itemTouchDidMoved(this, touch);
            break;
        case Phase::Ended:
            listener->itemTouchDidEnded(this, touch);
            break;
        }
    }
}
