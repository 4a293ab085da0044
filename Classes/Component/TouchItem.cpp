/*
 * Listens for touches only between entering and leaving the stage, and claims a touch that begins
 * inside its box after telling the delegate, if one is set.
 */
#include "Classes/Component/TouchItem.h"

#include "engine/base/Log.h"
#include "engine/input/TouchDispatcher.h"

TouchItem* TouchItem::create(const std::string& file)
{
    return engine::createAutoreleased<TouchItem>(file);
}

bool TouchItem::init(const std::string& file)
{
    return initWithFile(file);
}

bool TouchItem::touchBegan(engine::Touch* touch)
{
    if (!getBoundingBox().containsPoint(touch->getLocation())) {
        return false;
    }
    if (m_pDelegate != nullptr) {
        m_pDelegate->onItemDidInTouch(this);
    }
    engine::log("TouchItem::touchBegan");
    return true;
}

void TouchItem::onEnter()
{
    engine::Sprite::onEnter();
    engine::TouchDispatcher::getInstance()->addTargetedDelegate(this, kTouchPriority, true);
}

void TouchItem::onExit()
{
    // Taken off before the base class exits, in the reverse order of onEnter.
    engine::TouchDispatcher::getInstance()->removeDelegate(this);
    engine::Sprite::onExit();
}
