/*
 * Walks one TouchIdMap through presses, lookups and releases, where each expected id depends on
 * which ids the earlier steps left taken.
 */
#include "hosts/desktop/TouchIdMap.h"

#include <gtest/gtest.h>

namespace hosts {
namespace {

TEST(TouchIdMap, GivesDistinctSmallIdsAndReusesFreedOnes)
{
    TouchIdMap ids;
    // The lowest 64-bit value has to work as a key like any other, so the map cannot use it to
    // mark a free slot.
    const int64_t mouse = INT64_MIN;
    EXPECT_EQ(ids.press(mouse), 0);
    EXPECT_EQ(ids.press(0x700000001LL), 1);
    EXPECT_EQ(ids.press(0x700000002LL), 2);
    EXPECT_EQ(ids.press(0x700000001LL), 1) << "a finger already down keeps its id";
    EXPECT_EQ(ids.find(0x700000002LL), 2);
    EXPECT_EQ(ids.release(0x700000001LL), 1);
    EXPECT_EQ(ids.find(0x700000001LL), -1);
    EXPECT_EQ(ids.release(0x700000001LL), -1) << "released twice";
    // Ids 0 and 2 are still taken here, so the new finger fills the gap at 1 instead of getting 3.
    EXPECT_EQ(ids.press(0x700000009LL), 1) << "the freed id comes back first";
    EXPECT_EQ(ids.release(mouse), 0);
    EXPECT_EQ(ids.release(0x700000002LL), 2);
    EXPECT_EQ(ids.release(0x700000009LL), 1);
    EXPECT_TRUE(ids.empty());
}

} // namespace
} // namespace hosts
