#include <gtest/gtest.h>

#include "Classes/util/RandomUtil.h"

#include <cstdlib>
#include <set>

namespace {

// Each draw takes one value from the shared generator, the same way the game always has.
TEST(RandomUtil, EachDrawTakesOneValueAndStaysInItsRange)
{
    const struct {
        int low;
        int high;
        std::set<int> seen; // over enough draws every value comes up
    } cases[] = {
        {0, 1, {0, 1}}, {-2, 2, {-2, -1, 0, 1, 2}}, {7, 7, {7}}, {5, 4, {5}}, // an empty range gives its low end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + ".." + std::to_string(c.high));
        srand48(3);
        std::set<int> seen;
        for (int i = 0; i < 200; ++i) {
            seen.insert(RandomUtil::between(c.low, c.high));
        }
        EXPECT_EQ(seen, c.seen);
        if (c.high < c.low) {
            continue;
        }
        // The same stream as the draw written out by hand, one value per call.
        srand48(9);
        long draws[3] = {lrand48(), lrand48(), lrand48()};
        srand48(9);
        for (long draw : draws) {
            EXPECT_EQ(RandomUtil::between(c.low, c.high), c.low + static_cast<int>(draw % (c.high - c.low + 1)));
        }
    }
    srand48(11);
    for (int i = 0; i < 1000; ++i) {
        const double unit = RandomUtil::unit();
        ASSERT_GE(unit, 0.0);
        ASSERT_LT(unit, 1.0);
        ASSERT_LT(RandomUtil::below(6), 6);
    }
    EXPECT_EQ(RandomUtil::below(0), 0);
}

} // namespace
