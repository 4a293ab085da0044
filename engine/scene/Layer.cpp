/*
 * Keeps a layer's entry in the touch dispatcher in step with its touch settings and its time on
 * stage. The setters store the value and go on to the dispatcher only while the layer runs. Off
 * stage the stored values wait for onEnter, which registers with them if touch is on; onExit takes
 * the layer out again.
 */
#include "engine/scene/Layer.h"

#include "engine/core/Director.h"
#include "engine/input/TouchDispatcher.h"

namespace engine {

Layer* Layer::create()
{
    return createAutoreleased<Layer>();
}

bool Layer::init()
{
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void Layer::setTouchEnabled(bool enabled)
{
    if (enabled == m_touchEnabled) {
        return;
    }
    m_touchEnabled = enabled;
    if (!isRunning()) {
        return;
    }
    if (enabled) {
        registerWithTouchDispatcher();
    } else {
        unregisterFromTouchDispatcher();
    }
}

void Layer::setTouchPriority(int priority)
{
    if (priority == m_touchPriority) {
        return;
    }
    m_touchPriority = priority;
    reregisterIfNeeded();
}

void Layer::setSwallowsTouches(bool swallows)
{
    if (swallows == m_swallowsTouches) {
        return;
    }
    m_swallowsTouches = swallows;
    reregisterIfNeeded();
}

void Layer::reregisterIfNeeded()
{
    if (!m_touchEnabled || !isRunning()) {
        return;
    }
    // Priority and swallow flag are handed over when the delegate is added, so the old entry must
    // go before the new one is made.
    unregisterFromTouchDispatcher();
    registerWithTouchDispatcher();
}

void Layer::registerWithTouchDispatcher()
{
    TouchDispatcher::getInstance()->addTargetedDelegate(this, m_touchPriority, m_swallowsTouches);
}

void Layer::unregisterFromTouchDispatcher()
{
    TouchDispatcher* dispatcher = TouchDispatcher::getInstance();
    // onExit comes here with touch off as well, when there may be no entry to remove.
    if (dispatcher->isRegistered(this)) {
        dispatcher->removeDelegate(this);
    }
}

void Layer::onEnter()
{
    Node::onEnter();
    if (m_touchEnabled) {
        registerWithTouchDispatcher();
    }
}

void Layer::onExit()
{
    unregisterFromTouchDispatcher();
    Node::onExit();
}

} // namespace engine
