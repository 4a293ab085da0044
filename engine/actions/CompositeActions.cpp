/*
 * Runs actions inside actions by translating the progress of the whole into the progress of each
 * part. Sequence, Spawn and Repeat drive their parts through startWithTarget, update and stop, so
 * the parts' own clocks are not used; RepeatForever has no overall progress and calls the inner
 * step instead. Any part may stop the whole while it updates, which clears m_target, so the loops
 * test m_target before they go on. RepeatForever is not a FiniteTimeAction and therefore cannot be
 * a part of the other three.
 */
#include "engine/actions/CompositeActions.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace engine {

namespace {

// Slack in seconds, so that an elapsed time rounded to just below the end of a part still counts
// as having reached it.
constexpr float kEpsilon = 1e-6f;

std::vector<FiniteTimeAction*> withoutNulls(const std::vector<FiniteTimeAction*>& actions)
{
    std::vector<FiniteTimeAction*> kept;
    for (FiniteTimeAction* a : actions) {
        if (a != nullptr) {
            kept.push_back(a);
        }
    }
    return kept;
}

std::vector<FiniteTimeAction*> clones(const std::vector<RefPtr<FiniteTimeAction>>& actions)
{
    std::vector<FiniteTimeAction*> copies;
    for (const auto& a : actions) {
        copies.push_back(a->clone());
    }
    return copies;
}

} // namespace

// ---- Sequence ----

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions)
{
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions)
{
    std::vector<FiniteTimeAction*> kept = withoutNulls(actions);
    if (kept.empty()) {
        log("Sequence::create: no actions");
        return nullptr;
    }
    return createAutoreleased<Sequence>(kept);
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions)
{
    float total = 0.0f;
    for (FiniteTimeAction* a : actions) {
        m_actions.emplace_back(a);
        total += a->getDuration();
        // Running totals, one per action: durations 1, 0 and 2 give ends 1, 1 and 3, and the last
        // one is the duration of the whole.
        m_ends.push_back(total);
    }
    return initWithDuration(total);
}

Sequence* Sequence::clone() const
{
    return create(clones(m_actions));
}

Sequence* Sequence::reverse() const
{
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = m_actions.rbegin(); it != m_actions.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        if (r == nullptr) {
            log("Sequence::reverse: a step cannot be reversed");
            // One step without a reverse makes the whole sequence irreversible; no partial reverse
            // is returned.
            return nullptr;
        }
        reversed.push_back(r);
    }
    return create(reversed);
}

void Sequence::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // No step starts here. update starts each one when its turn comes, so it captures the node as
    // the steps before it left it.
    m_current = 0;
    m_currentStarted = false;
}

void Sequence::stop()
{
    // At most one step is running: earlier ones were stopped by update and later ones have not
    // started. Moving m_current past the end below leaves nothing to run until the next start.
    if (m_currentStarted && m_current < m_actions.size()) {
        m_actions[m_current]->stop();
    }
    m_currentStarted = false;
    m_current = m_actions.size();
    ActionInterval::stop();
}

void Sequence::update(float t)
{
    // With steps of 1 s and 2 s, t = 0.5 gives 1.5 s: the first step is landed on 1 and stopped,
    // then the second starts and gets (1.5 - 1) / 2 = 0.25, all in one call.
    const float elapsed = t * m_duration;
    while (m_target != nullptr && m_current < m_actions.size()) {
        FiniteTimeAction* step = m_actions[m_current].get();
        if (!m_currentStarted) {
            step->startWithTarget(m_target);
            m_currentStarted = true;
        }
        const float end = m_ends[m_current];
        // At t = 1 every remaining step is finished even if rounding left elapsed short of its
        // end. A zero-length step ends where the one before it ends, so it finishes here too and
        // does not reach the division below.
        if (t >= 1.0f || elapsed + kEpsilon >= end) {
            // This step is over: it lands on its end, the time left goes to the next one.
            step->update(1.0f);
            if (m_target == nullptr) {
                return; // the step stopped this sequence
            }
            step->stop();
            ++m_current;
            m_currentStarted = false;
            continue;
        }
        const float begin = end - step->getDuration();
        step->update(std::clamp((elapsed - begin) / step->getDuration(), 0.0f, 1.0f));
        return;
    }
}

// ---- Spawn ----

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions)
{
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions)
{
    std::vector<FiniteTimeAction*> kept = withoutNulls(actions);
    if (kept.empty()) {
        log("Spawn::create: no actions");
        return nullptr;
    }
    return createAutoreleased<Spawn>(kept);
}

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions)
{
    float longest = 0.0f;
    for (FiniteTimeAction* a : actions) {
        m_actions.emplace_back(a);
        longest = std::max(longest, a->getDuration());
    }
    // One flag per part, in the same order as m_actions.
    m_finished.assign(m_actions.size(), false);
    return initWithDuration(longest);
}

Spawn* Spawn::clone() const
{
    return create(clones(m_actions));
}

Spawn* Spawn::reverse() const
{
    std::vector<FiniteTimeAction*> reversed;
    for (const auto& a : m_actions) {
        FiniteTimeAction* r = a->reverse();
        if (r == nullptr) {
            log("Spawn::reverse: a part cannot be reversed");
            return nullptr;
        }
        reversed.push_back(r);
    }
    return create(reversed);
}

void Spawn::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Cleared so that the same Spawn can run again. All parts start together, before the first
    // update of any of them.
    m_finished.assign(m_actions.size(), false);
    for (auto& a : m_actions) {
        a->startWithTarget(target);
    }
}

void Spawn::stop()
{
    for (size_t i = 0; i < m_actions.size(); ++i) {
        // Parts shorter than the whole were already stopped by update, and the flag keeps them
        // from being stopped a second time.
        if (!m_finished[i]) {
            m_actions[i]->stop();
            m_finished[i] = true;
        }
    }
    ActionInterval::stop();
}

void Spawn::update(float t)
{
    const float elapsed = t * m_duration;
    for (size_t i = 0; i < m_actions.size() && m_target != nullptr; ++i) {
        if (m_finished[i]) {
            continue;
        }
        FiniteTimeAction* part = m_actions[i].get();
        float d = part->getDuration();
        // With parts of 1 s and 2 s, t = 0.75 gives 1.5 s: the first part gets 1 and is finished,
        // the second gets 0.75. The test for d <= 0 keeps a part without duration out of the
        // division.
        float local = (t >= 1.0f || d <= 0.0f || elapsed + kEpsilon >= d) ? 1.0f : elapsed / d;
        part->update(local);
        // If the update stopped this Spawn, its stop has already stopped this part, so it must not
        // be stopped again here.
        if (local >= 1.0f && m_target != nullptr) {
            part->stop();
            m_finished[i] = true;
        }
    }
}

// ---- Repeat ----

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times)
{
    if (action == nullptr) {
        log("Repeat::create: the action is null");
        return nullptr;
    }
    return createAutoreleased<Repeat>(action, times);
}

bool Repeat::init(FiniteTimeAction* action, unsigned int times)
{
    m_inner = action;
    // A count of 0 still runs once.
    m_times = std::max(1u, times);
    return initWithDuration(action->getDuration() * static_cast<float>(m_times));
}

Repeat* Repeat::clone() const
{
    return create(m_inner->clone(), m_times);
}

Repeat* Repeat::reverse() const
{
    FiniteTimeAction* r = m_inner->reverse();
    return r != nullptr ? create(r, m_times) : nullptr;
}

void Repeat::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_completed = 0;
    m_inner->startWithTarget(target);
}

void Repeat::stop()
{
    // While m_completed is below m_times a round is started and needs its stop; after the last
    // round advanceTo has already stopped the inner action. Setting the count to m_times makes a
    // repeated stop leave the inner action alone.
    if (m_completed < m_times) {
        m_inner->stop();
        m_completed = m_times;
    }
    ActionInterval::stop();
}

// Used when the Repeat is stepped itself; inside another composite or an ease, update is called
// instead. Both end in advanceTo.
void Repeat::step(float dt)
{
    m_elapsed += dt;
    const double inner = m_inner->getDuration();
    // An inner action without duration would divide by zero, so all its rounds run in this one
    // step. Once the time is up, the full count is passed rather than a quotient that rounding may
    // leave short.
    if (inner <= 0.0 || isDone()) {
        advanceTo(m_times);
        return;
    }
    advanceTo(m_elapsed / inner);
}

void Repeat::update(float t)
{
    advanceTo(t >= 1.0f ? static_cast<double>(m_times) : static_cast<double>(t) * m_times);
}

// Takes the position in rounds: with 3 rounds of 0.5 s, 0.8 s is 1.6, so the first round is landed
// on 1 and stopped, the second is started and gets 0.6. A long frame can finish several rounds
// here.
void Repeat::advanceTo(double innerTimes)
{
    innerTimes = std::clamp(innerTimes, 0.0, static_cast<double>(m_times));
    while (m_target != nullptr && m_completed < m_times && innerTimes + 1e-6 >= m_completed + 1.0) {
        m_inner->update(1.0f);
        if (m_target == nullptr) {
            return;
        }
        m_inner->stop();
        ++m_completed;
        // No restart after the last round, so the inner action is left stopped.
        if (m_completed < m_times) {
            m_inner->startWithTarget(m_target);
        }
    }
    if (m_target != nullptr && m_completed < m_times) {
        m_inner->update(static_cast<float>(innerTimes - m_completed));
    }
}

// ---- RepeatForever ----

RepeatForever* RepeatForever::create(ActionInterval* action)
{
    if (action == nullptr) {
        log("RepeatForever::create: the action is null");
        return nullptr;
    }
    return createAutoreleased<RepeatForever>(action);
}

bool RepeatForever::init(ActionInterval* action)
{
    m_inner = action;
    return true;
}

RepeatForever* RepeatForever::clone() const
{
    return create(m_inner->clone());
}

void RepeatForever::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void RepeatForever::stop()
{
    m_inner->stop();
    Action::stop();
}

void RepeatForever::step(float dt)
{
    m_inner->step(dt);
    // A long frame may finish several rounds; a zero-length round runs once per frame.
    for (int round = 0; round < 1000 && m_target != nullptr && m_inner->isDone(); ++round) {
        // Read before the restart, which begins a new count. With a round of 0.5 s and a frame of
        // 1.2 s from the start, 0.7 s is left, then 0.2 s, which goes into the third round.
        double over = m_inner->getElapsed() - m_inner->getDuration();
        m_inner->stop();
        m_inner->startWithTarget(m_target);
        // With nothing left over, the new round waits for the next frame. The limit of 1000 in the
        // loop bounds the work when a frame is very long against the round.
        if (m_inner->getDuration() <= 0.0f || over <= 1e-6) {
            return;
        }
        m_inner->step(static_cast<float>(over));
    }
}

} // namespace engine
