/*
 * Checks how a layout space is worked out from a frame size and a design size, and where nodes
 * land in it. setupVisibleRect keeps its results in shared state that the getters and setPosition
 * read, so each case calls it before anything else. One table of worked frames drives both the
 * arithmetic test and the background test. visibleWindow hands the same results to the director,
 * so the numbers are also compared with what the engine would show.
 */
#include "Classes/util/STVisibleRect.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/scene/Node.h"

namespace {

using namespaceST::STVisibleRect;

// Half of the last printed digit: the tables are rounded to two decimals, so 170.6667 has to match
// 170.67.
constexpr float kTwoPlaces = 0.005f;

// The scale is the larger of the frame's and the design's aspect ratio divided by the smaller. For
// 1920 x 1080 that is 1.7778 / 1.3333 = 1.3333. The real size is the design size times the scale,
// 1365.33 x 1024, and the offset is half of what was added: (1365.33 - 1024) / 2 = 170.67 and
// (1024 - 768) / 2 = 128.
struct WorkedValue {
    float frameWidth, frameHeight;
    float scale;
    float realWidth, realHeight;
    float offsetX, offsetY;
    float visibleX0, visibleX1, visibleY0, visibleY1;
};

// Frames of every shape: 4:3, 16:9, 16:10, 5:3 and 5:4.
constexpr WorkedValue kWorkedValues[] = {
    {2048, 1536, 1.0f, 1024, 768, 0, 0, 0, 1024, 0, 768},
    {1920, 1080, 1.3333f, 1365.33f, 1024, 170.67f, 128, 0, 1365.33f, 128, 896},
    {1280, 800, 1.2f, 1228.80f, 921.60f, 102.40f, 76.80f, 0, 1228.80f, 76.80f, 844.80f},
    {800, 480, 1.25f, 1280, 960, 128, 96, 0, 1280, 96, 864},
    {1280, 1024, 1.0667f, 1092.27f, 819.20f, 34.13f, 25.60f, 34.13f, 1058.13f, 0, 819.20f},
};

// The part of the layout space the director shows once the launch has handed it the real design size.
void visibleWindow(float& x0, float& x1, float& y0, float& y1)
{
    engine::Director* director = engine::Director::getInstance();
    director->setFrameSize(STVisibleRect::getFrameSize().width, STVisibleRect::getFrameSize().height);
    const engine::Size& layout = STVisibleRect::getRealDesignSize();
    // This policy fills the frame and cuts off the overflow. For 1920 x 1080 the width decides:
    // 1920 / 1365.33 = 1.40625, so the height shows 1080 / 1.40625 = 768 of 1024 units, from 128
    // to 896. On 1280 x 1024 the height decides and the sides are cut instead.
    director->setDesignResolutionSize(layout.width, layout.height, engine::ResolutionPolicy::NoBorder);
    engine::Vec2 origin = director->getVisibleOrigin();
    engine::Size size = director->getVisibleSize();
    x0 = origin.x;
    x1 = origin.x + size.width;
    y0 = origin.y;
    y1 = origin.y + size.height;
}

TEST(STVisibleRect, MatchesTheWorkedValues)
{
    for (const WorkedValue& w : kWorkedValues) {
        SCOPED_TRACE(testing::Message() << w.frameWidth << " x " << w.frameHeight);
        STVisibleRect::setupVisibleRect(engine::Size(w.frameWidth, w.frameHeight), engine::Size(1024, 768));
        // The scales are listed to four decimals, hence the finer tolerance.
        EXPECT_NEAR(STVisibleRect::getRealDesignScale(), w.scale, 0.00005f);
        EXPECT_NEAR(STVisibleRect::getRealDesignSize().width, w.realWidth, kTwoPlaces);
        EXPECT_NEAR(STVisibleRect::getRealDesignSize().height, w.realHeight, kTwoPlaces);
        EXPECT_NEAR(STVisibleRect::getDesignOffset().x, w.offsetX, kTwoPlaces);
        EXPECT_NEAR(STVisibleRect::getDesignOffset().y, w.offsetY, kTwoPlaces);
        EXPECT_EQ(STVisibleRect::getDesignSize(), engine::Size(1024, 768));
        EXPECT_EQ(STVisibleRect::getFrameSize(), engine::Size(w.frameWidth, w.frameHeight));
        // This is the middle of the design size, without the offset. setPosition adds the offset
        // when the point is used.
        EXPECT_EQ(STVisibleRect::getDesignCeneter(), engine::Vec2(512, 384));

        float x0, x1, y0, y1;
        visibleWindow(x0, x1, y0, y1);
        EXPECT_NEAR(x0, w.visibleX0, 0.01f);
        EXPECT_NEAR(x1, w.visibleX1, 0.01f);
        EXPECT_NEAR(y0, w.visibleY0, 0.01f);
        EXPECT_NEAR(y1, w.visibleY1, 0.01f);
        // The design rectangle is always whole on screen.
        const engine::Vec2& o = STVisibleRect::getDesignOffset();
        // The edges often coincide, as y0 and the offset do at 128 on 1920 x 1080, so the
        // comparison needs slack for rounding.
        EXPECT_LE(x0, o.x + 0.01f);
        EXPECT_GE(x1, o.x + 1024 - 0.01f);
        EXPECT_LE(y0, o.y + 0.01f);
        EXPECT_GE(y1, o.y + 768 - 0.01f);
    }
}

struct Placement {
    bool top, bottom, left, right;
    float x, y; // expected on 1920 x 1080 for the design point (62, 706)
};

// With no flag the point moves by the offset: 62 + 170.67 = 232.67 and 706 + 128 = 834. Left and
// bottom leave their coordinate as given, so the distance to that edge of the layout is kept.
// Right and top add the offset twice, 62 + 341.33 = 403.33 and 706 + 256 = 962, which keeps the
// distance to the far edge.
constexpr Placement kWidePlacements[] = {
    {false, false, true, false, 62, 834},      {false, false, false, false, 232.67f, 834},
    {false, false, false, true, 403.33f, 834}, {true, false, false, false, 232.67f, 962},
    {false, true, false, false, 232.67f, 706}, {true, true, false, false, 232.67f, 962}, // top wins
    {false, false, true, true, 62, 834},                                                 // left wins
    {true, true, true, true, 62, 962},
};

TEST(STVisibleRect, PlacementRuleOnASixteenByNineScreen)
{
    STVisibleRect::setupVisibleRect(engine::Size(1920, 1080), engine::Size(1024, 768));
    engine::RefPtr<engine::Node> node(engine::Node::create());
    for (const Placement& p : kWidePlacements) {
        SCOPED_TRACE(testing::Message() << "top " << p.top << " bottom " << p.bottom << " left " << p.left << " right "
                                        << p.right);
        // One node serves all rows, which works because the position is set outright and not added
        // to the previous one.
        STVisibleRect::setPosition(node.get(), 62, 706, p.top, p.bottom, p.left, p.right);
        EXPECT_NEAR(node->getPositionX(), p.x, kTwoPlaces);
        EXPECT_NEAR(node->getPositionY(), p.y, kTwoPlaces);
    }
    STVisibleRect::setPosition(nullptr, 1, 2); // no node, nothing to place
}

TEST(STVisibleRect, FourByThreePlacesEveryFlagCombinationAtThePointItself)
{
    // Frame and design have the same shape, so the offset is zero and all placement rules give the
    // same point, exact enough for an equality check.
    STVisibleRect::setupVisibleRect(engine::Size(1024, 768), engine::Size(1024, 768));
    engine::RefPtr<engine::Node> node(engine::Node::create());
    for (int flags = 0; flags < 16; ++flags) {
        // The low four bits stand for top, bottom, left and right in that order, so 5 means top
        // and left, and 0 to 15 covers every combination.
        STVisibleRect::setPosition(node.get(), 62, 706, flags & 1, flags & 2, flags & 4, flags & 8);
        EXPECT_EQ(node->getPosition(), engine::Vec2(62, 706)) << "flags " << flags;
    }
}

TEST(STVisibleRect, ADesignSizedBackgroundCoversTheLayoutOnEveryShape)
{
    for (const WorkedValue& w : kWorkedValues) {
        SCOPED_TRACE(testing::Message() << w.frameWidth << " x " << w.frameHeight);
        STVisibleRect::setupVisibleRect(engine::Size(w.frameWidth, w.frameHeight), engine::Size(1024, 768));
        engine::RefPtr<engine::Node> background(engine::Node::create());
        background->setContentSize(engine::Size(1024, 768));
        background->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        engine::Vec2 centre = STVisibleRect::getDesignCeneter();
        STVisibleRect::setPosition(background.get(), centre.x, centre.y);
        // Position and scale work together. On 1920 x 1080 the centre lands at 512 + 170.67 =
        // 682.67, and half the scaled width is 512 * 1.3333 = 682.67, so the box runs from 0 to
        // 1365.33. The centred anchor is what makes the node grow evenly to both sides.
        background->setScale(STVisibleRect::getRealDesignScale());
        engine::Rect box = background->getBoundingBox();
        const engine::Size& layout = STVisibleRect::getRealDesignSize();
        EXPECT_NEAR(box.getMinX(), 0, 0.01f);
        EXPECT_NEAR(box.getMinY(), 0, 0.01f);
        EXPECT_NEAR(box.getMaxX(), layout.width, 0.01f);
        EXPECT_NEAR(box.getMaxY(), layout.height, 0.01f);
    }
}

TEST(STVisibleRect, AnEmptyFrameFallsBackToScaleOne)
{
    // A frame of zero by zero has no aspect ratio to compare. With scale 1 the layout equals the
    // design size and the offset is zero.
    STVisibleRect::setupVisibleRect(engine::Size(0, 0), engine::Size(1024, 768));
    EXPECT_EQ(STVisibleRect::getRealDesignScale(), 1.0f);
    EXPECT_EQ(STVisibleRect::getRealDesignSize(), engine::Size(1024, 768));
    EXPECT_EQ(STVisibleRect::getDesignOffset(), engine::Vec2(0, 0));
}

} // namespace
