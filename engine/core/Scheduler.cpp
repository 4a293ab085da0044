/*
 * Drives per-frame call-backs and timers from update, which scales the step, runs the call-backs
 * by priority and then lets runTimer fire each timer as often as its elapsed time allows.
 * Call-backs may change the lists meanwhile, so update walks copies, and cancelling only sets a
 * flag that the loops check; compact erases the flagged entries once the update is over. Pause
 * state is kept per target, apart from the timers.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

namespace engine {

namespace {
// Absorbs the rounding of summed frame steps (six steps of 1/60 make 0.1).
constexpr double kTimeEpsilon = 1e-6;
} // namespace

void Scheduler::notePaused(void* target, bool paused)
{
    // Does nothing when the target already has a state: a target paused earlier stays paused even
    // if it schedules with paused false.
    m_paused.try_emplace(target, paused);
}

void Scheduler::schedule(Callback callback, void* target, const std::string& key, float interval, unsigned int repeat,
                         float delay, bool paused)
{
    if (!callback) {
        return;
    }
    notePaused(target, paused);
    auto timer = std::make_shared<Timer>();
    timer->target = target;
    timer->key = key;
    timer->callback = std::move(callback);
    timer->interval = std::max(0.0f, interval);
    timer->repeat = repeat;
    timer->delay = std::max(0.0f, delay);
    // The timer pass copies its list after the per-frame call-backs, so a timer one of them makes
    // would otherwise be charged with a step that began before it existed.
    timer->fresh = m_updating;
    for (auto& existing : m_timers) {
        if (!existing->cancelled && existing->target == target && existing->key == key) {
            // A new object, so that a call-back rescheduling itself is not destroyed while it runs.
            existing->cancelled = true;
            existing = std::move(timer);
            return;
        }
    }
    m_timers.push_back(std::move(timer));
}

void Scheduler::scheduleOnce(Callback callback, void* target, const std::string& key, float delay, bool paused)
{
    // With no repeats and an interval of 0 the delay alone decides: a delay of 0 fires at the next
    // update.
    schedule(std::move(callback), target, key, 0.0f, 0, delay, paused);
}

void Scheduler::unschedule(void* target, const std::string& key)
{
    for (auto& timer : m_timers) {
        if (!timer->cancelled && timer->target == target && timer->key == key) {
            timer->cancelled = true;
            m_needsCompact = true;
        }
    }
    // During an update the flag is enough; update compacts when its loops are done.
    if (!m_updating) {
        compact();
    }
}

bool Scheduler::isScheduled(const void* target, const std::string& key) const
{
    return std::any_of(m_timers.begin(), m_timers.end(), [&](const std::shared_ptr<Timer>& timer) {
        return !timer->cancelled && timer->target == target && timer->key == key;
    });
}

void Scheduler::scheduleUpdate(Callback callback, void* target, int priority, bool paused)
{
    if (!callback) {
        return;
    }
    notePaused(target, paused);
    unscheduleUpdate(target);
    auto entry = std::make_shared<UpdateEntry>();
    entry->target = target;
    entry->callback = std::move(callback);
    entry->priority = priority;
    // Finds the place behind entries of equal priority, which keeps the list sorted and equal
    // priorities in the order they were added.
    auto place = std::upper_bound(m_updates.begin(), m_updates.end(), priority,
                                  [](int p, const std::shared_ptr<UpdateEntry>& e) { return p < e->priority; });
    m_updates.insert(place, std::move(entry));
}

void Scheduler::unscheduleUpdate(void* target)
{
    for (auto& entry : m_updates) {
        if (!entry->cancelled && entry->target == target) {
            entry->cancelled = true;
            m_needsCompact = true;
        }
    }
    if (!m_updating) {
        compact();
    }
}

void Scheduler::unscheduleAllForTarget(void* target)
{
    for (auto& timer : m_timers) {
        if (timer->target == target) {
            timer->cancelled = true;
        }
    }
    for (auto& entry : m_updates) {
        if (entry->target == target) {
            entry->cancelled = true;
        }
    }
    // Forgets the pause too, so the next schedule call for this target sets it afresh.
    m_paused.erase(target);
    m_needsCompact = true;
    if (!m_updating) {
        compact();
    }
}

void Scheduler::unscheduleAll()
{
    for (auto& timer : m_timers) {
        timer->cancelled = true;
    }
    for (auto& entry : m_updates) {
        // The action manager's own update stays.
        if (entry->priority != kSystemPriority) {
            entry->cancelled = true;
        }
    }
    m_paused.clear();
    m_needsCompact = true;
    if (!m_updating) {
        compact();
    }
}

void Scheduler::pauseTarget(void* target)
{
    // Creates the entry if needed, so a target can be paused before it schedules anything.
    m_paused[target] = true;
}

void Scheduler::resumeTarget(void* target)
{
    m_paused[target] = false;
}

bool Scheduler::isTargetPaused(const void* target) const
{
    auto found = m_paused.find(target);
    return found != m_paused.end() && found->second;
}

void Scheduler::update(float dt)
{
    const double step = static_cast<double>(dt) * m_timeScale;
    m_updating = true;

    // An entry added by a call-back is not in this copy and waits for the next update; one
    // cancelled meanwhile stays alive here but is skipped.
    std::vector<std::shared_ptr<UpdateEntry>> updates = m_updates;
    for (auto& entry : updates) {
        if (!entry->cancelled && !isTargetPaused(entry->target)) {
            entry->callback(static_cast<float>(step));
        }
    }

    std::vector<std::shared_ptr<Timer>> timers = m_timers;
    for (auto& timer : timers) {
        if (!timer->cancelled && !timer->fresh && !isTargetPaused(timer->target)) {
            runTimer(*timer, step);
        }
    }

    m_updating = false;
    for (auto& timer : m_timers) {
        timer->fresh = false;
    }
    compact();
}

void Scheduler::runTimer(Timer& timer, double dt)
{
    timer.elapsed += dt;
    while (!timer.cancelled) {
        // The delay stands in for the interval only before the first firing. With delay 1,
        // interval 0.5 and a step of 1.6, the timer fires at 1, keeps 0.6, fires again and keeps
        // 0.1 for the next update.
        double threshold = (timer.fired == 0 && timer.delay > 0.0f) ? timer.delay : timer.interval;
        float reported = static_cast<float>(threshold);
        if (threshold <= 0.0) {
            // Every frame: one call with the frame's step.
            reported = static_cast<float>(timer.elapsed);
            timer.elapsed = 0.0;
        } else if (timer.elapsed + kTimeEpsilon < threshold) {
            return;
        } else {
            // Carries the remainder over so that firings do not drift; the clamp is for a firing
            // that the epsilon let through slightly early.
            timer.elapsed = std::max(0.0, timer.elapsed - threshold);
        }
        ++timer.fired;
        // The first firing is not a repeat: with repeat 2 the third firing is the last.
        bool last = timer.repeat != kRepeatForever && timer.fired > timer.repeat;
        if (last) {
            // Cancelled before the call, so the call-back sees itself as unscheduled and may
            // schedule the same key again as a new timer.
            timer.cancelled = true;
            m_needsCompact = true;
        }
        // The timer object stays alive (the update holds it) even if the call-back unschedules it.
        Callback callback = timer.callback;
        callback(reported);
        // Without the second test an every-frame timer would loop for ever, as its threshold of 0
        // is always reached.
        if (last || threshold <= 0.0) {
            return;
        }
    }
}

void Scheduler::compact()
{
    if (!m_needsCompact) {
        return;
    }
    std::erase_if(m_timers, [](const std::shared_ptr<Timer>& t) { return t->cancelled; });
    std::erase_if(m_updates, [](const std::shared_ptr<UpdateEntry>& e) { return e->cancelled; });
    m_needsCompact = false;
}

} // namespace engine
