/*
 * Drags, flicks and animates a scroll view and checks where its container comes to rest. The
 * fixture places one view in the running scene with a delegate that counts scroll notices. Time
 * passes only when a test asks for frames, so drags pair each finger move with a frame, and the
 * pause before a release decides between a plain stop and a glide. Tests usually set a starting
 * offset first, because the distance to the ends of the range decides what a drag can do.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/ScrollView.h"

namespace engine {
namespace {

using test::Finger;

// A 200 x 300 view with its lower left at (100, 100) over a 1000 x 1000 container:
// offsets rest in x -800..0 and y -700..0, and a drag may go 40 / 60 points past them.
constexpr Vec2 kInView{200, 250};

// Counts scroll notices; the tests only ask that the count grew, so the number of notices per move
// is left open.
struct Counter : ScrollViewDelegate {
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    int scrolls = 0;
};

class ScrollViewTest : public test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        view = ScrollView::create(Size(200, 300));
        view->setPosition(Vec2(100, 100));
        view->setContentSize(Size(1000, 1000));
        // The view keeps reporting to this member while it is in the scene; the base's TearDown
        // resets the director before the fixture's members are destroyed.
        view->setDelegate(&counter);
        scene->addChild(view);
    }
    // Drags in steps of one frame each.
    void drag(Finger& finger, Vec2 from, Vec2 by, int steps)
    {
        // Expects the finger to be down already. Positions are worked out from the start, not
        // added up: (30, -50) in 5 steps goes (6, -10), (12, -20) and so on, and the last step
        // lands on the full distance. Without the cast, i / steps would be 0 until the last step.
        for (int i = 1; i <= steps; ++i) {
            finger.moveTo(from + by * (static_cast<float>(i) / steps));
            frames(1);
        }
    }
    ScrollView* view = nullptr;
    Counter counter;
};

TEST_F(ScrollViewTest, OffsetsFollowTheContainerAndViewSizes)
{
    // The lower bound is the view size less the container size: 200 - 1000 and 300 - 1000.
    EXPECT_EQ(view->minContainerOffset(), Vec2(-800, -700));
    EXPECT_EQ(view->maxContainerOffset(), Vec2(0, 0));
    EXPECT_EQ(view->getContainerSize(), Size(1000, 1000));
    EXPECT_EQ(view->getViewSize(), Size(200, 300));
    view->setContentSize(Size(150, 100));
    // The container is 200 points lower than the view, so the offset lifts it by 300 - 100. Both
    // bounds are equal, which leaves no room to scroll.
    EXPECT_EQ(view->minContainerOffset(), Vec2(0, 200)) << "a small container rests at the top left";
    EXPECT_EQ(view->maxContainerOffset(), Vec2(0, 200));
}

TEST_F(ScrollViewTest, DragMovesTheContainerAlongItsDirection)
{
    struct Case {
        ScrollViewDirection direction;
        Vec2 moved;
    };
    const Case cases[] = {
        {ScrollViewDirection::Both, {30, -50}},
        {ScrollViewDirection::Vertical, {0, -50}},
        {ScrollViewDirection::Horizontal, {30, 0}},
        {ScrollViewDirection::None, {0, 0}},
    };
    for (const Case& c : cases) {
        view->setDirection(c.direction);
        // Starts in the middle of the range, far enough from both ends that no limit shortens the
        // drag.
        view->setContentOffset(Vec2(-400, -350));
        Finger finger;
        finger.down(kInView);
        drag(finger, kInView, Vec2(30, -50), 5);
        EXPECT_TRUE(view->getContentOffset().fuzzyEquals(Vec2(-400, -350) + c.moved, 0.01f))
            << static_cast<int>(c.direction) << ": " << view->getContentOffset().x << ", "
            << view->getContentOffset().y;
        frames(12); // the finger rested: no glide
        finger.up();
        // Half a second after the release would show a glide if the rest of 12 frames had not
        // ended the motion.
        frames(30);
        EXPECT_TRUE(view->getContentOffset().fuzzyEquals(Vec2(-400, -350) + c.moved, 0.01f));
    }
    EXPECT_GT(counter.scrolls, 0);
}

// Both drags ask for far more than the limit allows, (300, 400) against (40, 60), once past each
// end of the range. The offset must stop exactly at the limit and return exactly to the end it
// passed.
TEST_F(ScrollViewTest, DragStopsAtTheBounceLimitsAndSpringsBack)
{
    struct Case {
        Vec2 start;
        Vec2 by;
        Vec2 limit;
        Vec2 rest;
    };
    const Case cases[] = {
        {{0, 0}, {300, 400}, {40, 60}, {0, 0}},
        {{-800, -700}, {-300, -400}, {-840, -760}, {-800, -700}},
    };
    for (const Case& c : cases) {
        view->setContentOffset(c.start);
        Finger finger;
        finger.down(kInView);
        drag(finger, kInView, c.by, 10);
        EXPECT_EQ(view->getContentOffset(), c.limit);
        frames(12);
        finger.up();
        frames(1);
        EXPECT_NE(view->getContentOffset(), c.rest) << "springs back over time, not at once";
        // Together with the frame above this gives the return 13 frames, a little over 0.2 s, to
        // finish.
        frames(12);
        EXPECT_EQ(view->getContentOffset(), c.rest);
    }
}

TEST_F(ScrollViewTest, WithoutBounceTheContentNeverLeavesItsRange)
{
    view->setBounceable(false);
    // Starts at the upper end, so the drag up and right points straight out of the range.
    view->setContentOffset(Vec2(0, 0));
    Finger finger;
    finger.down(kInView);
    drag(finger, kInView, Vec2(100, 100), 4);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    finger.up();
}

TEST_F(ScrollViewTest, AnimatedOffsetReachesItsTargetInTheGivenTime)
{
    view->setContentOffset(Vec2(0, 0));
    view->setContentOffsetInDuration(view->minContainerOffset(), 1.0f);
    // Two frames of 0.25 s make half the duration. Only a place between the ends is asked for, so
    // the easing curve stays free.
    frames(2, 0.25f);
    Vec2 halfway = view->getContentOffset();
    EXPECT_LT(halfway.y, 0.0f);
    EXPECT_GT(halfway.y, -700.0f);
    int before = counter.scrolls;
    frames(2, 0.25f);
    EXPECT_EQ(view->getContentOffset(), Vec2(-800, -700));
    EXPECT_GT(counter.scrolls, before);
    frames(4, 0.25f);
    EXPECT_EQ(view->getContentOffset(), Vec2(-800, -700)) << "and stays there";
}

TEST_F(ScrollViewTest, ATouchStopsAnAnimatedScroll)
{
    view->setContentOffsetInDuration(Vec2(-800, -700), 1.0f);
    frames(2, 0.25f);
    Vec2 caught = view->getContentOffset();
    Finger finger;
    finger.down(kInView);
    // A full second, more than the animation had left, so it would have reached its end if the
    // touch had not stopped it.
    frames(4, 0.25f);
    EXPECT_EQ(view->getContentOffset(), caught);
    finger.up();
}

TEST_F(ScrollViewTest, ANewTouchStartsFreshWhenTheLastNeverEnded)
{
    view->setContentOffset(Vec2(-400, -350));
    Finger lost(1);
    lost.down(kInView);
    // Moves the offset from -350 to -330, which the second finger then drags by -50 to -380.
    drag(lost, kInView, Vec2(0, 20), 2); // its end never comes

    Finger next(2);
    next.down(kInView);
    EXPECT_TRUE(view->isDragging());
    drag(next, kInView, Vec2(0, -50), 5);
    EXPECT_TRUE(view->getContentOffset().fuzzyEquals(Vec2(-400, -380), 0.01f));
    // If the first finger still counted, this jump from y 270 to 500 would move the content.
    lost.moveTo(Vec2(200, 500));
    EXPECT_TRUE(view->getContentOffset().fuzzyEquals(Vec2(-400, -380), 0.01f)) << "the stale touch is let go";
    // The late end belongs to the first finger and must not end the drag of the second.
    lost.up();
    EXPECT_TRUE(view->isDragging());
    next.up();
    EXPECT_FALSE(view->isDragging());
}

TEST_F(ScrollViewTest, AFlickGlidesOnAndComesToRestInRange)
{
    view->setContentOffset(Vec2(-400, -350));
    Finger finger;
    finger.down(kInView);
    // Released with no rest afterwards, so the speed of the last moves carries on as a glide.
    drag(finger, kInView, Vec2(0, -60), 3); // 20 points a frame: 1200 points a second
    finger.up();
    float released = view->getContentOffset().y;
    frames(10);
    EXPECT_TRUE(view->isDecelerating());
    float gliding = view->getContentOffset().y;
    // At full speed 10 frames would cover 200 points; asking for more than 50 leaves room for the
    // slowing down.
    EXPECT_LT(gliding, released - 50.0f);
    // Four seconds, time enough for the glide to die out or meet the end of the range.
    frames(240);
    EXPECT_FALSE(view->isDecelerating());
    Vec2 rest = view->getContentOffset();
    EXPECT_GE(rest.y, -700.0f);
    EXPECT_LT(rest.y, gliding);
    frames(10);
    EXPECT_EQ(view->getContentOffset(), rest);
}

TEST_F(ScrollViewTest, TouchesOutsideTheViewOrWhileOffAreDeclined)
{
    view->setContentOffset(Vec2(-400, -350));
    Finger finger;
    // The view starts at x 100, so this point misses it by 50 points although its height is right.
    finger.down(Vec2(50, 250));
    drag(finger, Vec2(50, 250), Vec2(0, 50), 2);
    finger.up();
    view->setTouchEnabled(false);
    finger.down(kInView);
    drag(finger, kInView, Vec2(0, 50), 2);
    finger.up();
    EXPECT_EQ(view->getContentOffset(), Vec2(-400, -350));
}

} // namespace
} // namespace engine
