/*
 * Drives actions over time: an interval sums its steps and passes update() the fraction reached,
 * while an instant passes 1 on its step and is then done. Starting either one again resets it.
 */
#include "engine/actions/Action.h"

#include <algorithm>

namespace engine {

void Action::startWithTarget(Node* target)
{
    m_target = target;
    m_originalTarget = target;
}

void Action::stop()
{
    // m_originalTarget is left as it was, so it still names the node after the stop.
    m_target = nullptr;
}

bool ActionInterval::initWithDuration(float duration)
{
    m_duration = std::max(0.0f, duration);
    m_elapsed = 0.0;
    return true;
}

void ActionInterval::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    m_elapsed = 0.0;
}

namespace {
// Absorbs the rounding of summed frame steps (sixty steps of 1/60 make one second).
constexpr double kTimeEpsilon = 1e-6;
} // namespace

float ActionInterval::progress() const
{
    // Also catches a zero duration, which would otherwise divide by zero below.
    if (m_elapsed + kTimeEpsilon >= m_duration) {
        return 1.0f;
    }
    return static_cast<float>(std::clamp(m_elapsed / m_duration, 0.0, 1.0));
}

void ActionInterval::step(float dt)
{
    m_elapsed += dt;
    update(progress());
}

bool ActionInterval::isDone() const
{
    return m_elapsed + kTimeEpsilon >= m_duration;
}

void ActionInstant::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    m_done = false;
}

void ActionInstant::step(float dt)
{
    m_done = true;
    update(1.0f);
}

} // namespace engine
