/*
 * Bends progress through a sine curve and passes it to the update of the inner action, whose own
 * clock is not used. ActionEase starts and stops the inner action together with itself and takes
 * over its duration; the derived classes supply the curve, the copy and the reverse.
 */
#include "engine/actions/EaseActions.h"

#include <cmath>

#include "engine/base/Log.h"

namespace engine {

namespace {

constexpr float kHalfPi = static_cast<float>(M_PI) * 0.5f;

template<typename T>
T* makeEase(ActionInterval* inner)
{
    if (inner == nullptr) {
        log("Ease: the inner action is null");
        return nullptr;
    }
    return createAutoreleased<T>(inner);
}

ActionInterval* reversedInner(const ActionInterval* inner)
{
    FiniteTimeAction* r = inner->reverse();
    // Null when the inner action has no reverse or when its reverse is not an interval action; the
    // eases then return null as well.
    return dynamic_cast<ActionInterval*>(r);
}

} // namespace

bool ActionEase::init(ActionInterval* inner)
{
    m_inner = inner;
    return initWithDuration(inner->getDuration());
}

void ActionEase::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void ActionEase::stop()
{
    m_inner->stop();
    ActionInterval::stop();
}

EaseSineIn* EaseSineIn::create(ActionInterval* inner)
{
    return makeEase<EaseSineIn>(inner);
}

EaseSineIn* EaseSineIn::clone() const
{
    return create(m_inner->clone());
}

ActionInterval* EaseSineIn::reverse() const
{
    ActionInterval* r = reversedInner(m_inner.get());
    // Playing backwards swaps the curves: at t = 1/3 EaseSineOut gives sin 30° = 0.5, which is 1
    // minus the 0.5 that EaseSineIn gives at 2/3.
    return r != nullptr ? EaseSineOut::create(r) : nullptr;
}

void EaseSineIn::update(float t)
{
    // The end is passed as exactly 1, because the rounded cosine might miss it and an inner
    // Sequence or Spawn finishes its parts on t >= 1.
    m_inner->update(t >= 1.0f ? 1.0f : 1.0f - std::cos(t * kHalfPi));
}

EaseSineOut* EaseSineOut::create(ActionInterval* inner)
{
    return makeEase<EaseSineOut>(inner);
}

EaseSineOut* EaseSineOut::clone() const
{
    return create(m_inner->clone());
}

ActionInterval* EaseSineOut::reverse() const
{
    ActionInterval* r = reversedInner(m_inner.get());
    return r != nullptr ? EaseSineIn::create(r) : nullptr;
}

void EaseSineOut::update(float t)
{
    m_inner->update(t >= 1.0f ? 1.0f : std::sin(t * kHalfPi));
}

EaseSineInOut* EaseSineInOut::create(ActionInterval* inner)
{
    return makeEase<EaseSineInOut>(inner);
}

EaseSineInOut* EaseSineInOut::clone() const
{
    return create(m_inner->clone());
}

ActionInterval* EaseSineInOut::reverse() const
{
    ActionInterval* r = reversedInner(m_inner.get());
    // The curve is symmetric about its middle, so it is its own mirror and the type stays the
    // same.
    return r != nullptr ? EaseSineInOut::create(r) : nullptr;
}

void EaseSineInOut::update(float t)
{
    // Half a cosine wave: t = 0.25 gives about 0.146, 0.5 gives 0.5 and 0.75 about 0.854.
    m_inner->update(t >= 1.0f ? 1.0f : -0.5f * (std::cos(static_cast<float>(M_PI) * t) - 1.0f));
}

} // namespace engine
