#include "Classes/util/NodeHelper.h"

#include <gtest/gtest.h>

#include "engine/base/Clock.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace {

TEST(NodeHelper, CentreOfTheContentInTheNodesOwnPoints)
{
    engine::RefPtr<engine::Node> node(engine::Node::create());
    EXPECT_EQ(NodeHelper::getNodeCenterLocal(node.get()), engine::Vec2(0, 0));
    node->setContentSize(engine::Size(120, 45));
    node->setScale(3.0f);
    node->setPosition(400, 300);
    EXPECT_EQ(NodeHelper::getNodeCenterLocal(node.get()), engine::Vec2(60, 22.5f));
    EXPECT_EQ(NodeHelper::getNodeCenterLocal(nullptr), engine::Vec2(0, 0));
}

TEST(NodeHelper, MilliSecondNowWrapsToThirtyTwoBits)
{
    struct Case {
        int64_t wallMillis;
        int32_t expected;
    };
    const Case cases[] = {
        {1000, 1000},
        {1766400000123LL, 1168441467},  // a day in 2025, 411 wraps later
        {2147483647LL, 2147483647},
        {2147483648LL, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        engine::Clock::setWallMillisSource([&c] { return c.wallMillis; });
        EXPECT_EQ(NodeHelper::milliSecondNow(), c.expected) << c.wallMillis;
    }
    engine::Clock::setWallMillisSource(nullptr);
    int32_t first = NodeHelper::milliSecondNow();
    int32_t second = NodeHelper::milliSecondNow();
    // The real clock: nearby readings differ by little.
    EXPECT_LT(static_cast<uint32_t>(second) - static_cast<uint32_t>(first), 1000u);
}

} // namespace
