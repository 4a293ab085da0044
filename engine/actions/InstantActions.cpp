/*
 * Carries out actions whose whole effect happens in one call of update(): a call-back, a removal,
 * a change of visibility or position. The progress value t is not read, so a repeated update()
 * repeats the effect. A new object comes from createAutoreleased, and clone() builds another one
 * from the stored settings, not from any running state. Without a target the actions that touch a
 * node do nothing, while a call-back without a node argument still runs.
 */
#include "engine/actions/InstantActions.h"

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> callback)
{
    return createAutoreleased<CallFunc>(std::move(callback), std::function<void(Node*)>());
}

CallFunc* CallFunc::create(std::function<void(Node*)> callback)
{
    return createAutoreleased<CallFunc>(std::function<void()>(), std::move(callback));
}

bool CallFunc::init(std::function<void()> callback, std::function<void(Node*)> withNode)
{
    m_callback = std::move(callback);
    m_withNode = std::move(withNode);
    return true;
}

// Goes straight to createAutoreleased because neither create() takes both functions; whichever one
// is empty stays empty in the copy.
CallFunc* CallFunc::clone() const
{
    return createAutoreleased<CallFunc>(m_callback, m_withNode);
}

// m_callback wins if it is set; m_withNode runs only with a target. With both empty the action
// does nothing.
void CallFunc::update(float t)
{
    // Copies: the call-back may stop this very action and so drop the originals.
    RefPtr<CallFunc> keep(this);
    if (m_callback) {
        auto callback = m_callback;
        callback();
    } else if (m_withNode && m_target != nullptr) {
        auto callback = m_withNode;
        callback(m_target);
    }
}

RemoveSelf* RemoveSelf::create(bool cleanup)
{
    return createAutoreleased<RemoveSelf>(cleanup);
}

bool RemoveSelf::init(bool cleanup)
{
    m_cleanup = cleanup;
    return true;
}

RemoveSelf* RemoveSelf::clone() const
{
    return create(m_cleanup);
}

void RemoveSelf::update(float t)
{
    if (m_target != nullptr) {
        // Kept as the last step: with cleanup set, the removal also stops the node's actions, this
        // one among them.
        m_target->removeFromParent(m_cleanup);
    }
}

Show* Show::create()
{
    return createAutoreleased<Show>();
}

Show* Show::clone() const
{
    return create();
}

// The reverse hides the node outright; it does not bring back the visibility from before the
// action.
FiniteTimeAction* Show::reverse() const
{
    return Hide::create();
}

void Show::update(float t)
{
    if (m_target != nullptr) {
        m_target->setVisible(true);
    }
}

Hide* Hide::create()
{
    return createAutoreleased<Hide>();
}

Hide* Hide::clone() const
{
    return create();
}

FiniteTimeAction* Hide::reverse() const
{
    return Show::create();
}

void Hide::update(float t)
{
    if (m_target != nullptr) {
        m_target->setVisible(false);
    }
}

Place* Place::create(const Vec2& position)
{
    return createAutoreleased<Place>(position);
}

bool Place::init(const Vec2& position)
{
    m_position = position;
    return true;
}

Place* Place::clone() const
{
    return create(m_position);
}

void Place::update(float t)
{
    if (m_target != nullptr) {
        m_target->setPosition(m_position);
    }
}

} // namespace engine
