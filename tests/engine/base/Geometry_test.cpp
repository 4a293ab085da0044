/*
 * Checks transforms and rectangles on small hand-worked numbers, and the log ring by searching
 * only the lines logged after a mark.
 */
#include <gtest/gtest.h>

#include "engine/base/Geometry.h"
#include "engine/base/Log.h"

namespace {
using engine::AffineTransform;
using engine::Vec2;

TEST(AffineTransform, ClockwiseRotationThenTranslationAndItsInverse)
{
    // then applies the left transform first: (1,0) turns to (0,-1) and moves to (10,19). The
    // opposite order would give (20,-11).
    AffineTransform t = AffineTransform::rotationDegreesClockwise(90).then(AffineTransform::translation(10, 20));
    Vec2 p = t.apply({1, 0});
    EXPECT_NEAR(p.x, 10.0f, 1e-5);
    EXPECT_NEAR(p.y, 19.0f, 1e-5); // (1,0) turned clockwise points down
    Vec2 back = t.inverted().apply(p);
    EXPECT_NEAR(back.x, 1.0f, 1e-5);
    EXPECT_NEAR(back.y, 0.0f, 1e-5);
}

TEST(Rect, IntersectionAndUnion)
{
    engine::Rect a(0, 0, 10, 10);
    engine::Rect b(5, 5, 10, 10);
    EXPECT_EQ(a.intersection(b), engine::Rect(5, 5, 5, 5));
    EXPECT_EQ(a.unionWith(b), engine::Rect(0, 0, 15, 15));
    EXPECT_EQ(a.intersection(engine::Rect(20, 20, 1, 1)), engine::Rect());
    // The far corner counts as inside, so the edges are inclusive.
    EXPECT_TRUE(a.containsPoint({10, 10}));
    EXPECT_FALSE(a.containsPoint({10.01f, 5}));
}

TEST(LogRing, KeepsLinesSinceAMark)
{
    size_t mark = engine::LogRing::mark();
    engine::log("hello %d", 42);
    engine::logTagged(engine::LogLevel::Error, "from jni", "bridge %s", "down");
    EXPECT_TRUE(engine::LogRing::containsSince(mark, "hello 42"));
    EXPECT_EQ(engine::LogRing::countSince(mark, "bridge down"), 1u);
    // A mark taken now lies after the greeting, so the search must not find it.
    EXPECT_FALSE(engine::LogRing::containsSince(engine::LogRing::mark(), "hello 42"));
}

} // namespace
