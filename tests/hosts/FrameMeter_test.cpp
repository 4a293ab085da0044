// The benchmark figures: percentiles, frames per second and draw calls of a known series.
#include <gtest/gtest.h>

#include "hosts/headless/FrameMeter.h"

namespace {

TEST(FrameMeter, FiguresOfAKnownSeries)
{
    hosts::FrameMeter meter;
    EXPECT_EQ(meter.summary("none"),
              "measure none: 0 frames, 0.0 fps, cpu median 0.00 ms, p99 0.00 ms, frame median 0.00 ms, p99 0.00 ms, "
              "all threads median 0.00 ms, p99 0.00 ms, draw calls median 0, max 0");
    // 100 frames of 1..100 ms CPU, 10 ms each on the wall but one of 1 s; 5 draw calls, one of 40;
    // all threads twice the main thread's CPU.
    for (int i = 1; i <= 100; ++i) {
        meter.add(static_cast<double>(101 - i), i == 50 ? 1000.0 : 10.0, i == 7 ? 40u : 5u, 2.0 * (101 - i));
    }
    EXPECT_EQ(meter.count(), 100u);
    EXPECT_DOUBLE_EQ(meter.cpuPercentile(0.5), 50.0);
    EXPECT_DOUBLE_EQ(meter.cpuPercentile(0.99), 99.0);
    EXPECT_DOUBLE_EQ(meter.wallPercentile(0.5), 10.0);
    EXPECT_DOUBLE_EQ(meter.wallPercentile(1.0), 1000.0);
    EXPECT_DOUBLE_EQ(meter.allThreadsPercentile(0.5), 100.0);
    EXPECT_DOUBLE_EQ(meter.allThreadsPercentile(0.99), 198.0);
    EXPECT_NEAR(meter.framesPerSecond(), 100.0 / 1.99, 1e-9);
    EXPECT_EQ(meter.drawCallsMedian(), 5u);
    EXPECT_EQ(meter.drawCallsMax(), 40u);
    EXPECT_GT(hosts::FrameMeter::peakMemoryKb(), 0);
}

} // namespace
