// Timers and per-frame call-backs on the scene clock, keyed by (target, key) and pausable per target.
// Call-backs may schedule or unschedule anything, themselves included, while the scheduler updates.
#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    // Repeat count meaning "for ever".
    static constexpr unsigned int kRepeatForever = UINT_MAX;
    // Priority of the action manager's per-frame update: before everything else.
    static constexpr int kSystemPriority = INT_MIN;

    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // A timer that fires first after `delay` seconds (or after `interval` when delay is 0), then
    // every `interval` seconds, `repeat` more times (kRepeatForever: until unscheduled).
    // An interval of 0 fires once per frame. Scheduling an existing (target, key) replaces its
    // interval, repeat and delay but keeps the timer's place.
    void schedule(Callback callback, void* target, const std::string& key, float interval, unsigned int repeat,
                  float delay, bool paused);
    // Fires once, `delay` seconds from now.
    void scheduleOnce(Callback callback, void* target, const std::string& key, float delay, bool paused);
    void unschedule(void* target, const std::string& key);
    bool isScheduled(const void* target, const std::string& key) const;

    // One call per frame with the frame's scaled step; lower priorities are called first, equal
    // priorities in the order they were added. Replaces the target's existing per-frame call-back.
    void scheduleUpdate(Callback callback, void* target, int priority, bool paused);
    void unscheduleUpdate(void* target);

    // Timers and the per-frame call-back of one target.
    void unscheduleAllForTarget(void* target);
    // Everything except the system (action manager) update.
    void unscheduleAll();

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(const void* target) const;

    void setTimeScale(float scale) { m_timeScale = scale; }
    float getTimeScale() const { return m_timeScale; }

    // Advances the clock: per-frame call-backs first, then the timers in the order they were made.
    // A long step that spans several intervals fires a timer once per interval, in order.
    void update(float dt);

private:
    struct Timer {
        void* target = nullptr;
        std::string key;
        Callback callback;
        float interval = 0.0f;
        float delay = 0.0f;
        unsigned int repeat = 0;
        unsigned int fired = 0;
        double elapsed = 0.0;
        bool cancelled = false;
        bool fresh = true; // made during the current update: starts counting at the next one
    };
    struct UpdateEntry {
        void* target = nullptr;
        Callback callback;
        int priority = 0;
        bool cancelled = false;
    };
    void runTimer(Timer& timer, double dt);
    void notePaused(void* target, bool paused);
    void compact();

    std::vector<std::shared_ptr<Timer>> m_timers;
    std::vector<std::shared_ptr<UpdateEntry>> m_updates;
    // Pause state of every target that has been scheduled or paused; a target without an entry runs.
    std::unordered_map<const void*, bool> m_paused;
    float m_timeScale = 1.0f;
    bool m_updating = false;
    bool m_needsCompact = false;
};

} // namespace engine
