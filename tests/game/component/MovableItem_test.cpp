/*
 * Drives a draggable item with simulated touches and compares where it ends up, which state and
 * picture it has, and what its delegate was told. place() puts an item on the stage with its start
 * location at the same spot and the fixture's watcher as delegate. A test then moves it with
 * began, moveBy and ended, and lets stage time pass with advance so that a return can run. Return
 * times matter throughout: the glide home takes 0.2 s, so 0.1 s catches it halfway and 0.25 s is
 * past its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/Component/MovableItem.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "support/KitTestSupport.h"

namespace {

using engine::LogRing;
using engine::Touch;
using engine::Vec2;
using Calls = std::vector<std::string>;

constexpr const char* kStill = "Rescue/chongzi.png";    // 80 x 70
constexpr const char* kMoving = "Rescue/hongxuesi.png"; // 90 x 90
constexpr const char* kOther = "Rescue/yaogao_2.png";

// Notes each call with the item's position and picture at that moment.
struct Watcher : MovableItemDelegate {
    void itemTouchDidBegan(ItemBase*, Touch*) override { calls.push_back("began"); }
    void itemTouchDidMoved(ItemBase* item, Touch*) override
    {
        calls.push_back("moved");
        positions.push_back(item->getPosition());
    }
    void itemTouchDidEnded(ItemBase*, Touch*) override { calls.push_back("ended"); }
    // The picture is judged inside the callback, which proves that the item is already back on its
    // still picture when the delegate hears of the return. A check made after the call could not
    // tell the order.
    void ItemDidBackToStartLocation(MovableItem* item) override
    {
        calls.push_back("back");
        stillShownOnBack = item->getTexture() == engine::TextureCache::getInstance()->addImage(item->getStillName());
    }
    Calls calls;
    std::vector<Vec2> positions;
    bool stillShownOnBack = false;
};

class MovableItemTest : public engine::test::StageTest {
protected:
    // Only this helper sets the start location. A test that calls setPosition afterwards moves the
    // item away from home without moving home itself.
    MovableItem* place(Vec2 at, int handleType = kTouchEndHandleBackToStart)
    {
        MovableItem* item = MovableItem::create(kStill);
        item->setPosition(at);
        item->setStartLocation(at);
        item->setTouchEndHandleType(handleType);
        item->setMovableItemDelegate(&watcher);
        item->setTouchable(true);
        stage->addChild(item);
        return item;
    }
    // Compares texture pointers, which works because the cache hands out one shared texture per
    // file name.
    static bool shows(const MovableItem* item, const char* file)
    {
        return item->getTexture() == engine::TextureCache::getInstance()->addImage(file);
    }
    int count(const Calls& calls, const std::string& name)
    {
        return static_cast<int>(std::count(calls.begin(), calls.end(), name));
    }

    Watcher watcher;
};

TEST_F(MovableItemTest, MoveRectIsTheVisibleScreen)
{
    MovableItem* item = place({100, 100});
    EXPECT_EQ(item->getMoveRect(), engine::Rect(0, 0, 1024, 768));
}

TEST_F(MovableItemTest, DragStopsAtTheScreenEdgeAndFollowsAgainInwards)
{
    MovableItem* item = place({100, 384});
    Touch* touch = began({100, 384});
    // Only log lines written after this mark are counted, so lines from placing and grabbing the
    // item cannot disturb the numbers.
    const size_t mark = LogRing::mark();
    for (int i = 0; i < 4; ++i) {
        moveBy(touch, {-30, 0}); // the centre may reach 10; the fourth move would take it to -20
    }
    EXPECT_FLOAT_EQ(item->getPositionX(), 10.0f);
    EXPECT_EQ(LogRing::countSince(mark, "out of movable range"), 1u);
    // The item already rests at 10, so another step to the left is refused and logged again, not
    // swallowed.
    moveBy(touch, {-30, 0});
    EXPECT_EQ(LogRing::countSince(mark, "out of movable range"), 2u);
    // Each step is applied to the item's own position, 10 + 20 = 30. The moves add up to 100 - 150
    // + 20 = -30, so the item does not wait for the finger to make up the refused steps.
    moveBy(touch, {20, 0});
    EXPECT_FLOAT_EQ(item->getPositionX(), 30.0f);
    // Every move reached the listener, before the item moved.
    ASSERT_EQ(watcher.positions.size(), 6u);
    // The sizes and values include the two refused moves: six calls for six steps, and the last
    // one still sees 10 because the step to 30 is applied after the call.
    EXPECT_FLOAT_EQ(watcher.positions[0].x, 100.0f);
    EXPECT_FLOAT_EQ(watcher.positions[5].x, 10.0f);
    ended(touch);
}

TEST_F(MovableItemTest, ReleasedItemGlidesHomeInPointTwoSeconds)
{
    MovableItem* item = place({300, 300});
    item->setMovingName(kMoving);
    // Giving a moving picture to an item at rest must not show it yet; the grab below does that.
    EXPECT_TRUE(shows(item, kStill));
    Touch* touch = began({300, 300});
    EXPECT_EQ(item->getState(), kMovableItemStateMoving);
    EXPECT_TRUE(shows(item, kMoving));
    moveBy(touch, {200, 100});
    ended(touch);
    EXPECT_EQ(item->getState(), kMovableItemStateBacking);
    EXPECT_TRUE(shows(item, kMoving));
    // Half of the 0.2 s return: from x = 500 towards 300 the item should be near 400. The
    // tolerance of one point leaves room for frame steps.
    advance(0.1f);
    EXPECT_NEAR(item->getPositionX(), 400.0f, 1.0f);
    EXPECT_EQ(count(watcher.calls, "back"), 0);
    advance(0.1f);
    EXPECT_EQ(item->getPosition(), Vec2(300, 300));
    EXPECT_EQ(item->getState(), kMovableItemStateInit);
    EXPECT_TRUE(shows(item, kStill));
    EXPECT_TRUE(watcher.stillShownOnBack);
    EXPECT_EQ(watcher.calls, (Calls{"began", "moved", "ended", "back"}));
}

TEST_F(MovableItemTest, TwoRequestsGiveOneReturn)
{
    MovableItem* item = place({300, 300});
    // Moved after place(), so home stays at (300, 300) and there are 300 points to travel.
    item->setPosition(600, 300);
    const size_t mark = LogRing::mark();
    item->backToStartLocation();
    item->backToStartLocation();
    EXPECT_TRUE(LogRing::containsSince(mark, "MovableItem::backToStartLocation in. state:2"));
    // The entry line is logged even when the request has no effect, so it is the start line that
    // has to be counted to show that a single return began.
    EXPECT_EQ(LogRing::countSince(mark, "MovableItem::backToStartLocation start"), 1u);
    advance(0.5f);
    EXPECT_EQ(item->getPosition(), Vec2(300, 300));
    EXPECT_EQ(watcher.calls, (Calls{"back"}));
}

TEST_F(MovableItemTest, PictureFollowsTheStateAndTheMovingName)
{
    MovableItem* item = place({300, 300});
    // Same names: nothing changes when grabbed.
    Touch* touch = began({300, 300});
    EXPECT_TRUE(shows(item, kStill));
    // Held: a new moving picture shows at once.
    item->setMovingName(kMoving);
    EXPECT_TRUE(shows(item, kMoving));
    ended(touch);
    // Longer than the 0.2 s return, so the item is at rest again before the still picture is
    // expected.
    advance(0.25f);
    EXPECT_TRUE(shows(item, kStill));
    // At rest: only the next grab shows it.
    item->setMovingName(kOther);
    EXPECT_TRUE(shows(item, kStill));
    touch = began({300, 300});
    EXPECT_TRUE(shows(item, kOther));
    ended(touch);
}

TEST_F(MovableItemTest, WithoutReturnTheDroppedItemStaysHeldLooking)
{
    for (int type : {kTouchEndHandleNone, kTouchEndHandleInertia}) {
        MovableItem* item = place({300, 300}, type);
        item->setMovingName(kMoving);
        Touch* touch = began({300, 300});
        moveBy(touch, {50, 0});
        ended(touch);
        advance(0.5f);
        EXPECT_EQ(item->getPosition(), Vec2(350, 300)) << type;
        // Ending the touch does not reset the state for these two types. It stays at moving, with
        // the moving picture, until backToStartLocation is called explicitly.
        EXPECT_EQ(item->getState(), kMovableItemStateMoving) << type;
        EXPECT_TRUE(shows(item, kMoving)) << type;
        item->backToStartLocation();
        advance(0.25f);
        EXPECT_EQ(item->getState(), kMovableItemStateInit) << type;
        // The item is home at (300, 300) again, exactly where the next round places its own. Left
        // on the stage, it would compete for that touch.
        item->removeFromParent();
    }
}

TEST_F(MovableItemTest, SwitchedOffDuringADragItStopsAndStillGoesHome)
{
    MovableItem* item = place({300, 300});
    Touch* touch = began({300, 300});
    moveBy(touch, {10, 0});
    item->setTouchable(false);
    // This step changes nothing: the item stays at 300 + 10 = 310 and the delegate gets no second
    // "moved".
    moveBy(touch, {10, 0});
    EXPECT_EQ(item->getPosition(), Vec2(310, 300));
    ended(touch);
    EXPECT_EQ(item->getState(), kMovableItemStateBacking);
    advance(0.25f);
    // The normal end of the touch is not reported while the item is switched off, yet the return
    // starts and its "back" arrives. A cancelled touch, below, does give "ended".
    EXPECT_EQ(watcher.calls, (Calls{"began", "moved", "back"}));

    // A cancelled touch is still reported while switched off.
    watcher.calls.clear();
    item->setTouchable(true);
    touch = began({300, 300}, 2);
    item->setTouchable(false);
    cancelled(touch);
    advance(0.25f);
    EXPECT_EQ(watcher.calls, (Calls{"began", "ended", "back"}));
}

TEST_F(MovableItemTest, TouchDuringAReturn)
{
    MovableItem* item = place({300, 300});
    item->setMovingName(kMoving);

    // A touch that misses leaves the return alone.
    item->setPosition(700, 300);
    item->backToStartLocation();
    advance(0.1f);
    ended(began({100, 700}));
    // Together with the 0.1 s before the touch this makes 0.25 s, enough for an undisturbed return
    // to finish.
    advance(0.15f);
    EXPECT_EQ(item->getPosition(), Vec2(300, 300));
    EXPECT_EQ(item->getState(), kMovableItemStateInit);
    EXPECT_EQ(watcher.calls, (Calls{"back"}));

    // A grab stops the return and the item follows the finger; letting go sends it home again.
    watcher.calls.clear();
    item->setPosition(700, 300);
    item->backToStartLocation();
    advance(0.1f);
    // Read from the item instead of computed, since the point reached after 0.1 s depends on the
    // frame steps. Touching the item's own position is sure to hit it.
    const Vec2 caught = item->getPosition();
    Touch* touch = began(caught);
    EXPECT_EQ(item->getState(), kMovableItemStateMoving);
    // Long enough for the rest of the return, so an item that is still at the caught point proves
    // that the glide was really stopped.
    advance(0.2f);
    EXPECT_EQ(item->getPosition(), caught);
    moveBy(touch, {0, 40});
    EXPECT_EQ(item->getPosition(), caught + Vec2(0, 40));
    ended(touch);
    advance(0.25f);
    EXPECT_EQ(item->getPosition(), Vec2(300, 300));
    EXPECT_TRUE(shows(item, kStill));
    // The single "back" belongs to the second return; the interrupted one reports nothing.
    EXPECT_EQ(watcher.calls, (Calls{"began", "moved", "ended", "back"}));
}

} // namespace
