#include "hosts/desktop/WindowShape.h"

#include <gtest/gtest.h>

namespace hosts {
namespace {

TEST(WindowShape, TheLargest4To3InTheUsableAreaNeverBelow640x480)
{
    struct Case {
        int usableWidth, usableHeight, borderWidth, borderHeight;
        int width, height;
    };
    constexpr Case kCases[] = {
        {1280, 720, 0, 0, 960, 720},  // a laptop: the height decides
        {1280, 692, 0, 0, 920, 690},  // a panel takes 28 rows
        {1280, 720, 2, 30, 920, 690}, // a window manager's frame counts
        {1920, 1080, 0, 0, 1440, 1080}, {1024, 768, 0, 0, 1024, 768},
        {1280, 1024, 0, 0, 1280, 960}, // 5:4: the width decides
        {800, 1280, 0, 0, 800, 600},   // portrait
        {600, 400, 0, 0, 640, 480},    // a tiny display still gets the smallest playable window
        {0, 0, 0, 0, 640, 480},
    };
    for (const Case& c : kCases) {
        WindowSize size = WindowShape::defaultSize(c.usableWidth, c.usableHeight, c.borderWidth, c.borderHeight);
        EXPECT_EQ(size.width, c.width) << c.usableWidth << "x" << c.usableHeight;
        EXPECT_EQ(size.height, c.height) << c.usableWidth << "x" << c.usableHeight;
        EXPECT_EQ(size.width * 3, size.height * 4);
    }
}

} // namespace
} // namespace hosts
