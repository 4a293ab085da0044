/*
 * Checks which touches an item on the stage claims and whom it tells about them. The polygon tests
 * fix the edge rules of the point test; the item tests then send touches at chosen points and ask
 * the dispatcher who claimed them, or compare the listeners' log. Items on the stage are asked in
 * order of priority number, lowest first, and the one that claims a touch keeps it from those
 * behind. An ItemBase has to be made touchable first, while a TouchItem claims touches as created.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Classes/Component/ItemBase.h"
#include "Classes/Component/Polygon.h"
#include "Classes/Component/TouchItem.h"
#include "engine/base/Log.h"
#include "engine/input/TouchDispatcher.h"
#include "support/KitTestSupport.h"

namespace {

using engine::Touch;
using engine::Vec2;
using Calls = std::vector<std::string>;

constexpr const char* kBug = "Rescue/chongzi.png"; // 80 x 70

Polygon polygonOf(std::initializer_list<Vec2> points)
{
    Polygon polygon;
    for (const Vec2& p : points) {
        polygon.addVec(p);
    }
    return polygon;
}

// A point counts as inside when a ray from it crosses the outline an odd number of times. Left and
// bottom edges belong to the shape, right and top edges do not, so two boxes sharing an edge never
// both own a point on it.
TEST(PolygonTest, EvenOddWithHalfOpenEdges)
{
    const Polygon box = polygonOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // All four corners lie at y 5, so no edge passes from one side of that height to the other and
    // nothing is crossed.
    const Polygon flat = polygonOf({{0, 5}, {10, 5}, {10, 5}, {0, 5}});
    const Polygon triangle = polygonOf({{0, 0}, {10, 0}, {5, 10}});
    // The polygon is held by reference. The unnamed empty one in the last row lives as long as the
    // array, because brace initialisation of an aggregate extends it.
    struct Case {
        const char* name;
        const Polygon& polygon;
        Vec2 point;
        bool inside;
    } cases[] = {
        {"centre", box, {5, 5}, true},
        {"left edge", box, {0, 5}, true},
        {"bottom edge", box, {5, 0}, true},
        {"lower left corner", box, {0, 0}, true},
        {"right edge", box, {10, 5}, false},
        {"top edge", box, {5, 10}, false},
        {"outside left", box, {-0.01f, 5}, false},
        {"flat polygon on its line", flat, {5, 5}, false},
        {"triangle inside", triangle, {5, 4}, true},
        {"triangle beside its slope", triangle, {1, 8}, false},
        {"empty polygon", Polygon(), {0, 0}, false},
    };
    // For the triangle, the slopes at y 4 stand at x 2 and 8, so x 5 is inside; at y 8 they stand
    // at 4 and 6, so x 1 is outside.
    for (const Case& c : cases) {
        EXPECT_EQ(ptInPolygon(c.point, c.polygon), c.inside) << c.name;
    }
}

TEST(PolygonTest, VertexOutsideTheListThrows)
{
    // Three corners make 2 the last valid index. Both 3 and -1 must throw rather than read past
    // the list.
    const Polygon box = polygonOf({{0, 0}, {10, 0}, {10, 10}});
    EXPECT_EQ(box.getVecNum(), 3);
    EXPECT_EQ(box.getVectAt(2), Vec2(10, 10));
    EXPECT_THROW(box.getVectAt(3), std::out_of_range);
    EXPECT_THROW(box.getVectAt(-1), std::out_of_range);
}

// Records every touch phase as "name.phase".
struct Listener : ItemTouchDelegate {
    // The log is held by reference, so several listeners can write into one list and their
    // relative order shows. It must outlive them.
    Listener(std::string n, Calls& c) : name(std::move(n)), calls(c) {}
    void itemTouchDidBegan(ItemBase*, Touch*) override { calls.push_back(name + ".began"); }
    void itemTouchDidMoved(ItemBase*, Touch*) override { calls.push_back(name + ".moved"); }
    void itemTouchDidEnded(ItemBase*, Touch*) override { calls.push_back(name + ".ended"); }
    void itemTouchDidCancel(ItemBase*, Touch*) override { calls.push_back(name + ".cancel"); }
    std::string name;
    Calls& calls;
};

class ItemBaseTest : public engine::test::StageTest {
protected:
    // The priority is set before the item enters the stage, so it registers with its final number.
    // The item is returned only; tests that use claims must also store it in the fixture's item.
    ItemBase* place(Vec2 at, int priority = 0)
    {
        ItemBase* item = ItemBase::create(kBug);
        item->setPosition(at);
        item->setTouchPriority(priority);
        item->setTouchable(true);
        stage->addChild(item);
        return item;
    }
    bool claims(Vec2 at)
    {
        Touch* touch = began(at);
        // Asked while the finger is still down, because the claim belongs to the running touch.
        // The touch is then ended so that the next call starts afresh.
        const bool claimed = engine::TouchDispatcher::getInstance()->isTouchClaimedBy(item, touch);
        ended(touch);
        return claimed;
    }

    // The item that claims asks about; it has to be set before claims is called.
    ItemBase* item = nullptr;
};

TEST_F(ItemBaseTest, MissingPictureGivesNothing)
{
    EXPECT_EQ(ItemBase::create("Rescue/no_such.png"), nullptr);
    EXPECT_EQ(TouchItem::create("Rescue/no_such.png"), nullptr);
}

TEST_F(ItemBaseTest, AFreshItemIgnoresEveryTouch)
{
    item = ItemBase::create(kBug);
    item->setPosition(200, 200);
    stage->addChild(item);
    EXPECT_FALSE(claims({200, 200}));
    item->setTouchable(true);
    EXPECT_TRUE(claims({200, 200}));
}

TEST_F(ItemBaseTest, UprightItemOwnsItsLeftAndBottomEdgesOnly)
{
    // Probes each edge at its middle, plus a point 0.1 short of the excluded top right corner.
    item = place({200, 200}); // the box runs from (160, 165) to (240, 235)
    const struct {
        Vec2 at;
        bool hit;
    } cases[] = {
        {{160, 200}, true}, {{200, 165}, true}, {{240, 200}, false}, {{200, 235}, false}, {{239.9f, 234.9f}, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(claims(c.at), c.hit) << c.at.x << "," << c.at.y;
    }
}

TEST_F(ItemBaseTest, RotatedOrScaledItemIsHitWhereItIsDrawn)
{
    item = place({300, 300});
    // In the turned item's own axes the offset (-38, 33) is about 50 along one axis, beyond the
    // half-width of 40, though the upright box would contain it. The offset (0, 47) is about 33
    // along both axes, within 40 and 35, though it lies above the upright box.
    item->setRotation(45.0f);
    EXPECT_TRUE(claims({300, 300}));
    // A corner of the upright box lies outside the turned outline.
    EXPECT_FALSE(claims({300 - 38, 300 + 33}));
    // Along the diagonal the turned item reaches further than its upright half-width.
    EXPECT_TRUE(claims({300, 300 + 47}));
    item->setRotation(0.0f);
    // The half-width grows from 40 to 80, so 75 is a hit and 81 a miss.
    item->setScale(2.0f);
    EXPECT_TRUE(claims({300 + 75, 300}));
    EXPECT_FALSE(claims({300 + 81, 300}));
}

TEST_F(ItemBaseTest, ZeroHeightItemIsNeverHit)
{
    item = place({200, 200});
    // Flattens the outline to a line without area, so even its centre is no hit.
    item->setScaleY(0.0f);
    EXPECT_FALSE(claims({200, 200}));
}

TEST_F(ItemBaseTest, ListenersHearEveryPhaseOnceInOrderAndACancelAsAnEnd)
{
    Calls calls;
    Listener first("a", calls);
    Listener second("b", calls);
    item = place({200, 200});
    item->addItemTouchDelegate(&first);
    item->addItemTouchDelegate(&second);
    // Adding a listener a second time must not make it hear things twice.
    item->addItemTouchDelegate(&first);
    // Below the item: it must not see a touch the item claimed.
    Calls below;
    Listener lower("lower", below);
    ItemBase* under = place({200, 200}, 10);
    under->addItemTouchDelegate(&lower);

    Touch* touch = began({200, 200});
    moveBy(touch, {3, 0});
    ended(touch);
    touch = began({200, 200}, 2);
    // Listener would log a cancel under its own name, so the expected list shows that the item
    // passes it on as an end.
    cancelled(touch);
    EXPECT_EQ(calls, (Calls{"a.began", "b.began", "a.moved", "b.moved", "a.ended", "b.ended", "a.began", "b.began",
                            "a.ended", "b.ended"}));
    EXPECT_TRUE(below.empty());
}

TEST_F(ItemBaseTest, SwitchingOffDuringADragKeepsThatDragForwarded)
{
    Calls calls;
    Listener listener("a", calls);
    item = place({200, 200});
    item->addItemTouchDelegate(&listener);
    Touch* touch = began({200, 200});
    // The switch counts for new touches only. The running drag still gets its move and end, so a
    // listener is not left with a began that has no end.
    item->setTouchable(false);
    moveBy(touch, {2, 2});
    ended(touch);
    EXPECT_EQ(calls, (Calls{"a.began", "a.moved", "a.ended"}));
    EXPECT_FALSE(claims({200, 200}));
}

TEST_F(ItemBaseTest, LowerPriorityNumberIsAskedFirstAndSwallows)
{
    Calls calls;
    Listener front("front", calls);
    Listener back("back", calls);
    ItemBase* later = place({200, 200}, 5);
    later->addItemTouchDelegate(&back);
    // The two items overlap from x 180 to 240, so a touch at x 210 lies on both and only the order
    // of asking decides.
    ItemBase* earlier = place({220, 200}, 5);
    earlier->addItemTouchDelegate(&front);
    // Equal priorities: registration order decides.
    ended(began({210, 200}));
    EXPECT_EQ(calls, (Calls{"back.began", "back.ended"}));
    calls.clear();
    // Moving a registered item takes effect at once.
    earlier->setTouchPriority(-1);
    ended(began({210, 200}));
    EXPECT_EQ(calls, (Calls{"front.began", "front.ended"}));
}

TEST_F(ItemBaseTest, PriorityChangedOffStageCountsOnEntering)
{
    Calls calls;
    Listener front("front", calls);
    Listener back("back", calls);
    ItemBase* first = place({200, 200}, 5);
    first->addItemTouchDelegate(&back);
    ItemBase* second = place({200, 200}, 5);
    second->addItemTouchDelegate(&front);
    // Leaving the parent gives up its reference, so the test holds one of its own until the item
    // is back on the stage.
    second->retain();
    second->removeFromParent();
    EXPECT_FALSE(engine::TouchDispatcher::getInstance()->isRegistered(second));
    // Both items started at 5. If this change were lost, first with its 2 would be asked before
    // second and back would be heard.
    second->setTouchPriority(1);
    first->setTouchPriority(2);
    stage->addChild(second);
    second->release();
    ended(began({200, 200}));
    EXPECT_EQ(calls, (Calls{"front.began", "front.ended"}));
}

struct TapCounter : TouchItemdelegate {
    void onItemDidInTouch(TouchItem* item) override { taps.push_back(item); }
    std::vector<TouchItem*> taps;
};

TEST_F(ItemBaseTest, TouchItemReportsATapInsideItsBoxAtPriorityHundred)
{
    TapCounter counter;
    TouchItem* bee = TouchItem::create(kBug);
    bee->setPosition(500, 400);
    stage->addChild(bee);
    // Without a delegate a tap is still claimed.
    const size_t mark = engine::LogRing::mark();
    // This tap comes before the delegate is set, so it is claimed and logged but not counted
    // below.
    Touch* touch = began({500, 400});
    EXPECT_TRUE(engine::TouchDispatcher::getInstance()->isTouchClaimedBy(bee, touch));
    ended(touch);
    EXPECT_TRUE(engine::LogRing::containsSince(mark, "TouchItem::touchBegan"));

    bee->setDelegate(&counter);
    Touch* drag = began({460, 365}); // lower left corner, inside
    // The box runs from (460, 365) to (540, 435), so the finger ends at (465, 370), still inside,
    // and the short drag counts as a tap. The touch at x 541 is just outside and adds nothing.
    moveBy(drag, {5, 5});
    ended(drag);
    ended(began({541, 400}));
    EXPECT_EQ(counter.taps, (std::vector<TouchItem*>{bee}));

    // An item at priority 99 is asked before the bee.
    Calls calls;
    Listener front("front", calls);
    ItemBase* over = place({500, 400}, 99);
    over->addItemTouchDelegate(&front);
    ended(began({500, 400}));
    // The count stays at the one earlier tap, because the item in front swallowed this touch.
    EXPECT_EQ(counter.taps.size(), 1u);
    EXPECT_EQ(calls, (Calls{"front.began", "front.ended"}));
}

} // namespace
