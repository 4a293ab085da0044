#include "hosts/desktop/FramePacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace hosts {
namespace {

// A window's loop on a simulated clock: each frame works, swaps (waiting for the next refresh when
// the swap waits) unless it has nothing new to show, then sleeps what the pacer asks. Gives the
// times the frames began.
struct Loop {
    int refreshHz = 60;      // what the display reports (0: unknown)
    double displayHz = 60.0; // what it really does
    bool swapWaits = false;
    std::function<double(int)> work = [](int) { return 0.002; };
    int awayAt = -1; // the window is away for 5 s before this frame
    std::function<bool(int)> shows = [](int) { return true; };

    std::vector<double> run(FramePacer& pacer, int frames) const
    {
        std::vector<double> begins;
        double t = 0.0;
        for (int i = 0; i < frames; ++i) {
            if (i == awayAt) {
                t += 5.0;
                pacer.restart();
            }
            begins.push_back(t);
            pacer.frameBegins(t);
            t += work(i);
            if (!shows(i)) {
                t += pacer.sleepWithoutSwap(t);
                continue;
            }
            if (swapWaits) {
                const double refresh = 1.0 / displayHz;
                t = (std::floor(t / refresh) + 1.0) * refresh;
            }
            t += pacer.sleepAfterSwap(t);
        }
        return begins;
    }
};

double rate(const std::vector<double>& begins, size_t from, size_t to)
{
    return static_cast<double>(to - from) / (begins[to] - begins[from]);
}

TEST(FramePacer, HoldsTheRefreshRateOnlyWhenTheSwapDoesNotWait)
{
    struct Row {
        const char* name;
        Loop loop;
        double fps; // settled, over the last 200 frames
        bool pacing;
    };
    const Row rows[] = {
        {"the swap returns at once", Loop{}, 60.0, true},
        {"unknown refresh rate", Loop{.refreshHz = 0}, 60.0, true},
        {"a 144 Hz display", Loop{.refreshHz = 144, .displayHz = 144}, 144.0, true},
        {"the swap waits", Loop{.swapWaits = true}, 60.0, false},
        {"frames slower than the refresh", Loop{.work = [](int) { return 0.025; }}, 40.0, false},
        {"frames of varying length", Loop{.work = [](int i) { return 0.002 + 0.012 * (i % 3) / 2.0; }}, 60.0, true},
        // Frames with nothing new are not swapped: they neither race nor count as proof either way.
        {"nothing new to show, the swap waits", Loop{.swapWaits = true, .shows = [](int) { return false; }}, 60.0,
         false},
        {"nothing new every other frame, the swap waits",
         Loop{.swapWaits = true, .shows = [](int i) { return i % 2 == 0; }}, 60.0, false},
        {"nothing new every other frame, the swap returns at once", Loop{.shows = [](int i) { return i % 2 == 0; }},
         60.0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FramePacer pacer(row.loop.refreshHz);
        const std::vector<double> begins = row.loop.run(pacer, 400);
        EXPECT_NEAR(rate(begins, 199, 399), row.fps, row.fps * 0.01);
        EXPECT_EQ(pacer.isPacing(), row.pacing);
    }
}

TEST(FramePacer, AfterTheWindowWasAwayFramesDoNotRaceToCatchUp)
{
    Loop loop;
    loop.awayAt = 200;
    FramePacer pacer(60);
    const std::vector<double> begins = loop.run(pacer, 260);
    for (size_t i = 201; i < begins.size(); ++i) {
        EXPECT_GT(begins[i] - begins[i - 1], 0.9 / 60.0) << "frame " << i;
    }
    EXPECT_NEAR(rate(begins, 230, 259), 60.0, 0.6);
}

} // namespace
} // namespace hosts
