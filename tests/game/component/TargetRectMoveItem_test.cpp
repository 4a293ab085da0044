/*
 * Drags a tool whose small working area is compared with a list of target rectangles, and checks
 * which calls come out, in which order and with which measurements. SetUp builds the tool without
 * targets and each test registers its own marks, so the index in a call is the mark's place in
 * that list. Journal writes every delegate call as a short string, which lets a whole drag be
 * compared as one sequence. Two kinds of time are kept apart: tick moves the millisecond clock
 * used for the step times, while advance runs the stage so that the glide home can finish.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Classes/Component/TargetRectMoveItem.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "support/KitTestSupport.h"

namespace {

using engine::Touch;
using engine::Vec2;
using Calls = std::vector<std::string>;

constexpr const char* kTool = "Rescue/chongzi.png";   // 80 x 70
constexpr const char* kMark = "Rescue/hongxuesi.png"; // 90 x 90

// Writes every call of the tool as one string, in order.
struct Journal : TargetRectMoveItemDelegate {
    void itemTouchDidBegan(ItemBase*, Touch*) override { calls.push_back("began"); }
    void itemTouchDidMoved(ItemBase*, Touch*) override { calls.push_back("moved"); }
    void itemTouchDidEnded(ItemBase*, Touch*) override { calls.push_back("ended"); }
    void ItemDidBackToStartLocation(MovableItem*) override { calls.push_back("back"); }
    // The record comes by value, so each stored entry keeps the numbers of its own move while the
    // running totals go on growing.
    void itemDidMovedInTargetRect(TargetRectMoveItem*, int index, TargetRectMoveItemParam param) override
    {
        calls.push_back("in" + std::to_string(index));
        params.push_back(param);
    }
    void itemDidMoveOutTargetRect(TargetRectMoveItem*, int index) override
    {
        calls.push_back("out" + std::to_string(index));
    }
    // The answer steers the tool: true ends the search at this target, false lets it go on to
    // further targets under the working area.
    bool itemDidEndedInTargetRect(TargetRectMoveItem*, int index) override
    {
        calls.push_back("endIn" + std::to_string(index));
        return stopAtFirst;
    }
    void itemDidEndNoneofTargetRect(TargetRectMoveItem*) override { calls.push_back("endNone"); }
    void itemTouchEndDoing(TargetRectMoveItem*) override { calls.push_back("endDoing"); }

    Calls calls;
    std::vector<TargetRectMoveItemParam> params;
    bool stopAtFirst = true;
};

class TargetRectMoveItemTest : public engine::test::StageTest {
protected:
    void SetUp() override
    {
        StageTest::SetUp();
        engine::Clock::setWallMillisSource([this]() { return m_now; });
        tool = TargetRectMoveItem::create(kTool);
        // With the 80 x 70 picture centred on (100, 400), its lower left corner is at (100 - 40,
        // 400 - 35) = (60, 365). The targets in the tests are laid out from these numbers.
        tool->setPosition(100, 400);
        tool->setStartLocation(tool->getPosition());
        tool->setTouchEndHandleType(kTouchEndHandleBackToStart);
        // A 10 x 10 working area at the tool's lower left corner: world (60, 365) .. (70, 375).
        tool->setActionRectLocal(engine::Rect(0, 0, 10, 10));
        tool->setTargetRectMoveItemDelegate(&journal);
        tool->setTouchable(true);
        stage->addChild(tool);
    }
    void TearDown() override
    {
        // The installed source captures this fixture, so it has to be taken out before the fixture
        // is destroyed; a later reading of the clock would otherwise use a dead object.
        engine::Clock::setWallMillisSource({});
        StageTest::TearDown();
    }
    // A mark whose lower left corner sits at the given world point.
    engine::Sprite* markAt(Vec2 lowerLeft)
    {
        engine::Sprite* mark = engine::Sprite::create(kMark);
        // With the anchor at the corner, the position is the lower left point itself: a mark at
        // (150, 330) covers x 150 to 240 and y 330 to 420.
        mark->setAnchorPoint({0, 0});
        mark->setPosition(lowerLeft);
        stage->addChild(mark);
        return mark;
    }
    void tick(int64_t ms) { m_now += ms; }

    TargetRectMoveItem* tool = nullptr;
    Journal journal;

private:
    // Just below a 32-bit wrap of the millisecond clock: the first step crosses it.
    int64_t m_now = (int64_t{1} << 32) - 200;
};

TEST_F(TargetRectMoveItemTest, OneDragOverTwoTargetsGivesTheDocumentedCallOrder)
{
    // Target 0 covers the area after +100 in x, target 1 after +300.
    tool->addTargetRects({markAt({150, 330}), markAt({350, 330})});
    Touch* touch = began({100, 400});
    // The area's left edge goes 60, 160, 170, 360, 560 and back to 360, against targets spanning x
    // 150 to 240 and 350 to 440.
    moveBy(touch, {100, 0});  // over 0
    moveBy(touch, {10, 0});   // over 0
    moveBy(touch, {190, 0});  // over 1
    moveBy(touch, {200, 0});  // over none
    moveBy(touch, {-200, 0}); // over 1 again
    ended(touch);
    advance(0.25f);
    // "in" is repeated for each move that stays over a target, not just on entry. When one step
    // leads from one target to another, the old one is left before the new one is reported.
    EXPECT_EQ(journal.calls, (Calls{"began", "moved", "in0", "moved", "in0", "moved", "out0", "in1", "moved", "out1",
                                    "moved", "in1", "ended", "endDoing", "endIn1", "back"}));
}

TEST_F(TargetRectMoveItemTest, RecordsCountDistanceAndTimePerTargetForTheCurrentDrag)
{
    tool->addTargetRect(markAt({150, 330}));
    Touch* touch = began({100, 400});
    // Takes the clock from 2^32 - 200 to 2^32 + 300, and the step must still read as 0.5 s.
    tick(500);
    moveBy(touch, {90, 0}); // working area now (150, 365): touching the edge counts
    tick(100);
    // A 3-4-5 triangle: the step is 5 long and the total becomes 90 + 5 = 95.
    moveBy(touch, {3, 4});
    tick(200);
    // Lifts the area's lower edge from 369 to 569, above the target's top at 420.
    moveBy(touch, {0, 200}); // out: not counted, the clock of the last counted move stays
    tick(300);
    moveBy(touch, {0, -200});
    ASSERT_EQ(journal.params.size(), 3u);
    EXPECT_FLOAT_EQ(journal.params[0].stepDistance, 90.0f);
    EXPECT_FLOAT_EQ(journal.params[0].stepTimeInSecond, 0.5f);
    EXPECT_FLOAT_EQ(journal.params[1].stepDistance, 5.0f);
    EXPECT_FLOAT_EQ(journal.params[1].totalDistance, 95.0f);
    EXPECT_FLOAT_EQ(journal.params[1].totalTimeInSecond, 0.6f);
    // The time runs from the last counted move, 200 + 300 ms, but the distance takes in only the
    // returning step: 95 + 200 = 295.
    EXPECT_FLOAT_EQ(journal.params[2].stepTimeInSecond, 0.5f);
    EXPECT_FLOAT_EQ(journal.params[2].totalDistance, 295.0f);
    ended(touch);
    // The next drag starts from zero once the user rebuilds the rectangles.
    tool->updateTargetRects();
    EXPECT_FLOAT_EQ(tool->getTargetParam(0).totalDistance, 0.0f);
}

TEST_F(TargetRectMoveItemTest, ToolWithoutTargetsOnlyEverEndsOverNone)
{
    Touch* touch = began({100, 400});
    moveBy(touch, {50, 50});
    ended(touch);
    // No "back" here, because the stage gets no time after the release for the return to finish.
    EXPECT_EQ(journal.calls, (Calls{"began", "moved", "ended", "endDoing", "endNone"}));
}

TEST_F(TargetRectMoveItemTest, OverlappingTargetsLowerIndexDuringMovesAllAtTheEnd)
{
    // After the move the area covers x 150 to 160, so it lies over targets 0 and 1, while target 2
    // is far away.
    tool->addTargetRects({markAt({140, 330}), markAt({150, 330}), markAt({700, 700})});
    journal.stopAtFirst = false;
    Touch* touch = began({100, 400});
    moveBy(touch, {90, 0});
    ended(touch);
    EXPECT_EQ(journal.calls, (Calls{"began", "moved", "in0", "ended", "endDoing", "endIn0", "endIn1"}));
    // Cleared before the return finishes, so its "back" opens the next list.
    journal.calls.clear();
    journal.stopAtFirst = true;
    advance(0.25f);
    touch = began({100, 400});
    moveBy(touch, {90, 0});
    ended(touch);
    EXPECT_EQ(journal.calls, (Calls{"back", "began", "moved", "in0", "ended", "endDoing", "endIn0"}));
}

TEST_F(TargetRectMoveItemTest, RefusedOrSwitchedOffMovesAreStillCounted)
{
    // The area sits over a mark at the left screen edge; the centre may not leave the screen.
    tool->addTargetRect(markAt({10, 330}));
    // The start location stays at (100, 400). The area now spans x 5 to 15 and overlaps the mark,
    // which begins at 10.
    tool->setPosition(45, 400);
    Touch* touch = began({45, 400});
    // Would put the centre at 45 - 50 = -5, outside the screen, so the tool stays where it is,
    // with its area still over the mark.
    moveBy(touch, {-50, 0});
    EXPECT_EQ(tool->getPosition(), Vec2(45, 400));
    tool->setTouchable(false);
    moveBy(touch, {5, 0});
    EXPECT_EQ(tool->getPosition(), Vec2(45, 400));
    // Two moves but one "moved": the switched-off step is not announced as a move, though the
    // target is still reported.
    EXPECT_EQ(journal.calls, (Calls{"began", "moved", "in0", "in0"}));
    ended(touch);
}

TEST_F(TargetRectMoveItemTest, RemovingTargetsKeepsTheListsInStep)
{
    engine::Sprite* first = markAt({700, 600});
    engine::Sprite* second = markAt({150, 330});
    engine::Sprite* third = markAt({150, 330});
    tool->addTargetRects({first, second, third});
    // Without a return the tool stays over the marks after the release.
    tool->setTouchEndHandleType(kTouchEndHandleNone);
    Touch* touch = began({100, 400});
    moveBy(touch, {90, 0});
    ended(touch);
    // The second and third mark lie on the same spot; the lower index wins.
    ASSERT_EQ(tool->getCurrentTargetIndex(), 1);

    // A lower index leaves the number alone, so it now names the next target.
    const size_t mark = engine::LogRing::mark();
    tool->removeTargetRect(first);
    // The line carries the removed index and the number of targets before the removal.
    EXPECT_TRUE(engine::LogRing::containsSince(mark, "removeTargetRect-> 0, 3"));
    EXPECT_EQ(tool->getCurrentTargetIndex(), 1);
    EXPECT_EQ(tool->getTargetNode(1), third);
    // Unknown nodes and indexes remove nothing.
    tool->removeTargetRect(first);
    // One index past the end and one below zero, so both sides of the range are covered.
    tool->removeTargetRect(5);
    tool->removeTargetRect(-1);
    EXPECT_EQ(tool->getTargetCount(), 2);
    // Removing the current target forgets it.
    tool->removeTargetRect(third);
    EXPECT_EQ(tool->getCurrentTargetIndex(), -1);
    EXPECT_EQ(tool->getTargetNode(0), second);
    // A literal 0 is an int, so this removes by index and is not taken for a null node.
    tool->removeTargetRect(0);
    EXPECT_EQ(tool->getTargetNode(0), nullptr);
    EXPECT_EQ(tool->getTargetCount(), 0);
}

TEST_F(TargetRectMoveItemTest, RectanglesFollowTheNodesWhenRebuilt)
{
    engine::Sprite* mark = markAt({150, 330});
    mark->setScale(2.0f); // turns about its lower left corner
    tool->addTargetRect(mark);
    // Registered: unscaled content box.
    EXPECT_EQ(tool->getTargetRect(0), engine::Rect(150, 330, 90, 90));
    mark->setPosition(200, 300);
    tool->updateTargetRects();
    // Rebuilding reads the node afresh: the new position is taken over and the scale now counts,
    // 90 * 2 = 180.
    EXPECT_EQ(tool->getTargetRect(0), engine::Rect(200, 300, 180, 180));
    EXPECT_EQ(tool->getTargetNode(1), nullptr);
}

TEST_F(TargetRectMoveItemTest, CurrentTargetOutlivesTheDrag)
{
    tool->addTargetRect(markAt({150, 330}));
    tool->setTouchEndHandleType(kTouchEndHandleNone);
    Touch* touch = began({100, 400});
    moveBy(touch, {90, 0});
    ended(touch);
    journal.calls.clear();
    touch = began({190, 400});
    moveBy(touch, {0, 300});
    ended(touch);
    // The first drag left target 0 as the current one. The second lifts the area from y 365 to
    // 665, off the target, so "out0" comes although this drag never reported "in0".
    EXPECT_EQ(journal.calls, (Calls{"began", "moved", "out0", "ended", "endDoing", "endNone"}));
}

} // namespace
