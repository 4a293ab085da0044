/*
 * Checks when the scheduler calls back, and in what order, by feeding it hand-made time steps
 * instead of a real clock. The fixture numbers the updates it runs, and recorder call-backs note
 * that number, so expectations are lists of frames. The tests cover intervals, delays and repeats,
 * catching up after long frames, pausing, time scaling and priorities. The last one changes the
 * schedule from inside running call-backs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scheduler.h"

namespace engine {
namespace {

// One recorded call: which timer fired and in which numbered update.
struct Fire {
    std::string key;
    int frame;
};

// Owns a scheduler of its own, so no timers carry over between tests. The two ints serve just as
// distinct addresses that identify a target; their values don't matter.
class SchedulerTest : public ::testing::Test {
protected:
    // Runs `frames` updates of dt, numbering frames from 1.
    void run(int frames, float dt)
    {
        for (int i = 0; i < frames; ++i) {
            // Counted up before the update, so call-backs inside it see the number of the current
            // frame.
            ++frame;
            scheduler.update(dt);
        }
    }
    Scheduler::Callback recorder(const std::string& key)
    {
        // The key is copied into the call-back, but the frame number is read through the fixture
        // when the timer fires.
        return [this, key](float) { fires.push_back({key, frame}); };
    }
    std::vector<int> framesOf(const std::string& key) const
    {
        std::vector<int> out;
        for (const Fire& f : fires) {
            if (f.key == key) {
                out.push_back(f.frame);
            }
        }
        return out;
    }

    Scheduler scheduler;
    std::vector<Fire> fires;
    int frame = 0;
    int target = 0;
    int other = 0;
};

// The first call comes after the delay, or after one interval if the delay is 0. A repeat count
// adds calls to the first, so 2 gives three. With a delay of 1 s and an interval of 0.75 s the
// calls fall at 1.0, 1.75 and 2.5 s, which are frames 4, 7 and 10; the next would be frame 13,
// past the run.
TEST_F(SchedulerTest, TimersFireOnTheSceneClock)
{
    struct Case {
        const char* name;
        float interval;
        unsigned int repeat;
        float delay;
        std::vector<int> expected; // frames of 0.25 s within 12
    };
    const Case cases[] = {
        {"one-shot after 1 s", 0.0f, 0, 1.0f, {4}},
        {"every 0.5 s for ever", 0.5f, Scheduler::kRepeatForever, 0.0f, {2, 4, 6, 8, 10, 12}},
        {"every 0.5 s, twice more", 0.5f, 2, 0.0f, {2, 4, 6}},
        {"delay 1 s then every 0.75 s", 0.75f, Scheduler::kRepeatForever, 1.0f, {4, 7, 10}},
        {"every frame", 0.0f, Scheduler::kRepeatForever, 0.0f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        fires.clear();
        frame = 0;
        // Every row reuses the same target and key, so the timer of the row before has to go
        // first.
        scheduler.unscheduleAll();
        scheduler.schedule(recorder("t"), &target, "t", c.interval, c.repeat, c.delay, false);
        run(12, 0.25f);
        EXPECT_EQ(framesOf("t"), c.expected) << c.name;
    }
}

// An update longer than the interval fires once for each full interval and carries the rest over.
// With 0.35 s that is three calls with 0.05 s left, and the next 0.05 s completes the fourth.
TEST_F(SchedulerTest, ALongFrameCatchesUpInOrderAndSixtiethsAddUp)
{
    std::vector<float> reported;
    scheduler.schedule([&](float dt) { reported.push_back(dt); }, &target, "t", 0.1f, Scheduler::kRepeatForever, 0.0f,
                       false);
    scheduler.update(0.35f);
    EXPECT_EQ(reported.size(), 3u);
    scheduler.update(0.05f);
    EXPECT_EQ(reported.size(), 4u); // 0.4 s in all

    // Six steps of 1/60 s make one 0.1 s interval, not one frame late.
    reported.clear();
    scheduler.unscheduleAll();
    scheduler.schedule([&](float dt) { reported.push_back(dt); }, &target, "t", 0.1f, Scheduler::kRepeatForever, 0.0f,
                       false);
    // In floating point the six steps may not add up to exactly 0.1, so the timer has to tolerate
    // a tiny shortfall to fire on the sixth.
    for (int i = 0; i < 6; ++i) {
        scheduler.update(1.0f / 60.0f);
    }
    EXPECT_EQ(reported.size(), 1u);
}

// Time spent paused doesn't count for a timer. Paused through frames 1 to 4, the 0.5 s timer needs
// two full frames after the resume and fires at 6.
TEST_F(SchedulerTest, PauseTimeScaleAndPerFrameOrder)
{
    scheduler.schedule(recorder("t"), &target, "t", 0.5f, Scheduler::kRepeatForever, 0.0f, false);
    scheduler.scheduleOnce(recorder("o"), &other, "o", 0.5f, false);
    scheduler.pauseTarget(&target);
    run(4, 0.25f);
    EXPECT_TRUE(framesOf("t").empty());
    EXPECT_EQ(framesOf("o"), std::vector<int>({2}));
    scheduler.resumeTarget(&target);
    run(2, 0.25f);
    EXPECT_EQ(framesOf("t"), std::vector<int>({6}));
    // At double speed a 0.25 s step counts as 0.5 s, so one frame is a whole interval.
    scheduler.setTimeScale(2.0f);
    run(1, 0.25f);
    EXPECT_EQ(framesOf("t"), std::vector<int>({6, 7}));

    // Per-frame call-backs: lower priority first, equal priorities in the order they came.
    std::vector<std::string> order;
    int a = 0, b = 0, c = 0;
    // Registered as b, c, a to show that the priority of -1 puts a first, while b and c, both 5,
    // keep their order.
    scheduler.scheduleUpdate([&](float) { order.push_back("b"); }, &b, 5, false);
    scheduler.scheduleUpdate([&](float) { order.push_back("c"); }, &c, 5, false);
    scheduler.scheduleUpdate([&](float) { order.push_back("a"); }, &a, -1, false);
    // Per-frame call-backs run even when no time has passed.
    scheduler.update(0.0f);
    EXPECT_EQ(order, std::vector<std::string>({"a", "b", "c"}));
}

// Each block removes, adds or replaces timers while the scheduler is walking through them, which
// must not skip, repeat or revive a call.
TEST_F(SchedulerTest, CallbacksChangingTheScheduleDuringAnUpdateAreSafe)
{
    // Cancelled from inside itself during a catch-up: it never fires again.
    int count = 0;
    scheduler.schedule(
        [&](float) {
            ++count;
            scheduler.unschedule(&target, "self");
        },
        &target, "self", 0.1f, Scheduler::kRepeatForever, 0.0f, false);
    // One second holds about ten intervals, so without the removal the catch-up would go on
    // calling after the first.
    scheduler.update(1.0f);
    scheduler.update(1.0f);
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(scheduler.isScheduled(&target, "self"));

    // One call-back cancels another that would fire later in the same update.
    scheduler.schedule([&](float) { scheduler.unschedule(&other, "victim"); }, &target, "killer", 0.5f, 0, 0.0f, false);
    // Due at the same moment as the killer but registered after it, so it is removed just before
    // its turn.
    scheduler.schedule(recorder("victim"), &other, "victim", 0.5f, 0, 0.0f, false);
    // A timer made during an update starts counting at the next one.
    scheduler.schedule([&](float) { scheduler.scheduleOnce(recorder("late"), &other, "late", 0.0f, false); }, &target,
                       "maker", 0.5f, 0, 0.0f, false);
    run(1, 0.5f);
    EXPECT_TRUE(framesOf("victim").empty());
    EXPECT_TRUE(framesOf("late").empty());
    run(1, 0.5f);
    // Even with no delay, the timer made in frame 1 waits for frame 2.
    EXPECT_EQ(framesOf("late"), std::vector<int>({2}));

    // Rescheduling itself from inside its call-back replaces it safely.
    int rounds = 0;
    // Kept in a named variable so that it can pass itself on. Each round replaces the one-shot
    // timer whose call-back is still running.
    std::function<void(float)> again = [&](float) {
        ++rounds;
        if (rounds < 3) {
            scheduler.schedule(again, &target, "again", 0.25f, 0, 0.0f, false);
        }
    };
    scheduler.schedule(again, &target, "again", 0.25f, 0, 0.0f, false);
    // Six frames leave room for more rounds, so stopping at three shows that no stale timer is
    // left.
    run(6, 0.25f);
    EXPECT_EQ(rounds, 3);

    // Removing a whole target from inside one of its call-backs.
    int ticks = 0;
    scheduler.schedule(
        [&](float) {
            ++ticks;
            scheduler.unscheduleAllForTarget(&target);
        },
        &target, "a", 0.0f, Scheduler::kRepeatForever, 0.0f, false);
    scheduler.schedule([&](float) { ++ticks; }, &target, "b", 0.0f, Scheduler::kRepeatForever, 0.0f, false);
    // The first call-back removes the whole target, so the second one is dropped before its turn
    // and the count stays at 1, not 2.
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    EXPECT_EQ(ticks, 1);
}

} // namespace
} // namespace engine
