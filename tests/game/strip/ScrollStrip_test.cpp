/*
 * Checks how a scrolling strip and the menu inside it share one finger. The menu highlights the
 * item under the finger while the strip moves the column, and an item's callback is expected only
 * when the finger lifts without having moved. The fixture's callbacks add their item's index to a
 * list, so a test can tell which item fired and how often. Tests drive a finger with began, moveBy
 * and ended, and draw frames where the strip needs time to follow or spring back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Classes/Component/RectMenu.h"
#include "Classes/util/DRScrollView.h"
#include "Classes/util/NodeHelper.h"
#include "engine/base/Log.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItemSprite.h"
#include "support/KitTestSupport.h"

namespace {

using engine::LogRing;
using engine::Size;
using engine::Vec2;

constexpr const char* kIcon = "Care/Chuangketie/icon/1.png"; // about 110 x 110
// A 140 x 400 vertical strip with its lower left at (100, 100) over a 140 x 1000 column of items:
// item k (from 0) is centred at (70, 90 + 180 k) of the column, so items 0 and 1 show at rest.
const Size kView(140, 400);
const Size kColumn(140, 1000);
constexpr Vec2 kStripAt{100, 100};

// A handler behind the strip that swallows: it hears a touch only when nothing before it swallowed.
struct Behind : engine::TouchDelegate {
    bool touchBegan(engine::Touch*) override
    {
        ++began;
        // Claims the touch; together with the swallowing registration this ends its journey here.
        return true;
    }
    int began = 0;
};

class ScrollStripTest : public engine::test::StageTest {
protected:
    void SetUp() override
    {
        // Has to run first, since the stage that receives the strip below comes from the base
        // class.
        StageTest::SetUp();
        strip = DRScrollView::create(kView);
        strip->setDirection(engine::ScrollViewDirection::Vertical);
        strip->setPosition(kStripAt);
        strip->setTouchPriority(99);
        std::vector<engine::MenuItem*> list;
        for (int k = 0; k < 5; ++k) {
            engine::MenuItemSprite* item = NodeHelper::menuItemSprite(kIcon);
            item->setPosition(Vec2(70, 90 + 180.0f * k));
            item->setTag(k);
            // The index is copied into the callback, so each item reports its own number after the
            // loop has moved on.
            item->setCallback([this, k](engine::Ref*) { activated.push_back(k); });
            list.push_back(item);
        }
        items = list;
        menu = RectMenu::createWithArray(list);
        menu->setPosition(Vec2::zero());
        strip->setContainer(menu);
        strip->setContentSize(kColumn);
        stage->addChild(strip);
    }
    // The world point of item k's centre where the strip is now.
    Vec2 at(int k) const { return menu->convertToWorldSpace(items[k]->getPosition()); }

    DRScrollView* strip = nullptr;
    RectMenu* menu = nullptr;
    std::vector<engine::MenuItem*> items;
    std::vector<int> activated;
};

// There is no dead zone. A move of 0.01 already cancels the activation, and so does a move that
// returns to its starting point, so what matters is that the finger moved and not how far it ended
// up. The highlight follows a rule of its own and stays until the release.
TEST_F(ScrollStripTest, ATapActivatesOnceOnReleaseAndAnyMoveActivatesNothing)
{
    struct Case {
        const char* what;
        std::vector<Vec2> moves;
        std::vector<int> activated;
    };
    const Case cases[] = {
        {"a still tap", {}, {0}},
        {"the smallest move", {Vec2(0, 0.01f)}, {}},
        {"a move and back again", {Vec2(3, 0), Vec2(-3, 0)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        activated.clear();
        engine::Touch* finger = began(at(0));
        EXPECT_TRUE(items[0]->isSelected()) << "highlighted under the finger";
        EXPECT_TRUE(activated.empty()) << "nothing before the release";
        for (Vec2 m : c.moves) {
            moveBy(finger, m);
            EXPECT_TRUE(items[0]->isSelected()) << "still highlighted while it moves";
        }
        ended(finger);
        EXPECT_FALSE(items[0]->isSelected());
        EXPECT_FALSE(menu->isTracking());
        EXPECT_EQ(activated, c.activated);
        advance(0.5f); // the strip settles
    }
}

TEST_F(ScrollStripTest, SlidingFromItemToItemMovesTheHighlightAndActivatesNothing)
{
    // A strip that cannot scroll up and down keeps the items still under the sliding finger.
    strip->setDirection(engine::ScrollViewDirection::Horizontal);
    engine::MenuItem* a = items[0];
    engine::MenuItem* b = items[1];
    // In column points a is centred at y 90 and b now at 190. With icons about 110 high, a covers
    // roughly 35 to 145 and b 135 to 245. The finger lands at 50, on a alone, then goes up 150 to
    // 200, on b alone, and the last move takes it to 600, past both.
    b->setPosition(a->getPosition() + Vec2(0, 100)); // overlapping a's top edge
    engine::Touch* finger = began(at(0) - Vec2(0, 40));
    EXPECT_TRUE(a->isSelected());
    moveBy(finger, Vec2(3, 150));
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    moveBy(finger, Vec2(0, 400));
    EXPECT_FALSE(b->isSelected()) << "off every item: nothing highlighted";
    ended(finger);
    EXPECT_TRUE(activated.empty());
}

TEST_F(ScrollStripTest, ADragThatBeganOnAnItemScrollsTheStrip)
{
    const Vec2 start = strip->getContentOffset();
    engine::Touch* finger = began(at(1));
    // Ten moves of 20 add up to 200, well inside the 600 the column can travel, so no end limit
    // affects the result.
    for (int i = 0; i < 10; ++i) {
        moveBy(finger, Vec2(0, -20));
        advance(kFrameStep);
    }
    EXPECT_FLOAT_EQ(strip->getContentOffset().y, start.y - 200) << "the strip follows the finger";
    EXPECT_FLOAT_EQ(strip->getContentOffset().x, start.x) << "a vertical strip keeps its x";
    ended(finger);
    EXPECT_TRUE(activated.empty());
}

TEST_F(ScrollStripTest, AVerticalStripIsPulledPastEachEndByATenthOfItsHeight)
{
    // At rest the column shows its bottom end (offset 0); its top end is at offset -600.
    EXPECT_EQ(strip->maxContainerOffset(), Vec2(0, 0));
    // The column is 1000 high and the window 400, which leaves 600 to scroll.
    EXPECT_EQ(strip->minContainerOffset(), Vec2(0, -600));
    // The limits lie beyond the resting ends: 400 / 10 = 40 above 0, and -600 - 40 = -640 below.
    // Sideways the allowance is 28, a fifth of the 140 width.
    EXPECT_EQ(strip->getUpperBounceLimit(), Vec2(28, 40));
    EXPECT_EQ(strip->getLowerBounceLimit(), Vec2(-28, -640));
    struct Case {
        float pull;
        float limit;
        float rest;
    };
    // Both pulls go far beyond their limit, 300 against 40 and 1200 against 640, so the offset has
    // to be held there. The second case starts from offset 0, where the first came to rest.
    const Case cases[] = {{+300, 40, 0}, {-1200, -640, -600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pull);
        // World point (170, 300) lies in the gap between items 0 and 1, so this drag begins on the
        // column itself.
        engine::Touch* finger = began(kStripAt + Vec2(70, 200));
        for (int i = 0; i < 30; ++i) {
            moveBy(finger, Vec2(0, c.pull / 30));
            advance(kFrameStep);
        }
        EXPECT_FLOAT_EQ(strip->getContentOffset().y, c.limit);
        advance(0.5f); // a finger that rests does not flick
        ended(finger);
        advance(1.0f);
        EXPECT_FLOAT_EQ(strip->getContentOffset().y, c.rest) << "springs back on release";
    }
}

TEST_F(ScrollStripTest, NeitherPieceSwallowsAndTheStripIsAskedAtItsOwnPriority)
{
    // Priority 99 was asked for; a swallowing handler at -127 would hide the touch from a strip at 99.
    Behind behind;
    engine::TouchDispatcher::getInstance()->addTargetedDelegate(&behind, -127, true);
    engine::Touch* finger = began(at(0));
    EXPECT_TRUE(strip->isDragging()) << "the strip claimed a touch that began on an item";
    EXPECT_TRUE(menu->isTracking());
    // The count of 1 shows that the swallowing handler was reached, so neither the strip nor the
    // menu kept the touch to itself.
    EXPECT_EQ(behind.began, 1) << "the touch went on past both";
    ended(finger);
    engine::TouchDispatcher::getInstance()->removeDelegate(&behind);
}

TEST_F(ScrollStripTest, ATouchWhoseEndNeverCameDoesNotBlockTheNext)
{
    began(at(0), 1); // its end is lost
    // A different id makes this a second finger, landing while the first still counts as down.
    engine::Touch* second = began(at(1), 2);
    moveBy(second, Vec2(0, -50));
    EXPECT_FLOAT_EQ(strip->getContentOffset().y, -50) << "the strip follows the new finger";
    ended(second);
}

TEST_F(ScrollStripTest, TheLastAddedOfOverlappingItemsWinsAndHiddenOrDisabledOnesNeverDo)
{
    // Item 1 now lies exactly on item 0, so a touch at item 0's centre hits both.
    items[1]->setPosition(items[0]->getPosition());
    struct Case {
        const char* what;
        bool visible1;
        bool enabled1;
        int winner;
    };
    const Case cases[] = {
        {"both usable: the later one", true, true, 1},
        {"the later one hidden", false, true, 0},
        {"the later one disabled", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        activated.clear();
        // Both flags are set in each round, so nothing carries over from the case before.
        items[1]->setVisible(c.visible1);
        items[1]->setEnabled(c.enabled1);
        engine::Touch* finger = began(at(0));
        // The index picks the item that should lose; it must not light up even for a moment.
        EXPECT_FALSE(items[c.winner == 0 ? 1 : 0]->isSelected());
        ended(finger);
        EXPECT_EQ(activated, std::vector<int>{c.winner});
    }
}

TEST_F(ScrollStripTest, ItemsOutsideTheVisibleWindowCannotBeTouched)
{
    // Item 2 lies above the window at rest, item 0 at the bottom of it.
    ASSERT_GT(at(2).y, kStripAt.y + kView.height);
    // Item 2's centre is at world y 100 + 450 = 550, while the window ends at 500. Its icon starts
    // near 495, so a sliver may show, but the touch point itself is outside.
    engine::Touch* hidden = began(at(2));
    EXPECT_FALSE(menu->isTracking());
    ended(hidden);
    EXPECT_TRUE(activated.empty());
}

TEST_F(ScrollStripTest, ProgrammingErrorsAreLoggedAndHandlingGoesOn)
{
    const size_t mark = LogRing::mark();
    engine::Sprite* stranger = engine::Sprite::create(kIcon);
    menu->addChild(stranger);
    EXPECT_TRUE(LogRing::containsSince(mark, "Assert failed: Menu only supports MenuItem objects as children"));
    EXPECT_EQ(stranger->getParent(), menu) << "and carries on";
    menu->removeChild(stranger);
    // The message comes once for adding the sprite and once more for removing it.
    EXPECT_EQ(LogRing::countSince(mark, "Menu only supports MenuItem objects as children"), 2u);

    engine::Touch* stray = began(Vec2(900, 700)); // claimed by nobody in the menu
    // The handlers are called directly, to hand the menu a touch that it is not tracking. Each one
    // must log its own message and return without activating an item.
    menu->touchMoved(stray);
    menu->touchEnded(stray);
    menu->touchCancelled(stray);
    EXPECT_TRUE(LogRing::containsSince(mark, "Assert failed: RectMenu::touchMoved -- invalid state"));
    EXPECT_TRUE(LogRing::containsSince(mark, "Assert failed: RectMenu::touchEnded -- invalid state"));
    EXPECT_TRUE(LogRing::containsSince(mark, "Assert failed: RectMenu::touchCancelled -- invalid state"));
    EXPECT_TRUE(activated.empty());
    ended(stray);
}

TEST_F(ScrollStripTest, RemovingTheHighlightedItemClearsTheSelection)
{
    engine::Touch* finger = began(at(0));
    ASSERT_EQ(menu->getSelectedItem(), items[0]);
    // The finger is still down here. If the menu kept its pointer to the item, the release below
    // would act on something no longer in the menu and perhaps already freed. For the same reason
    // items[0] is not used again after this line.
    menu->removeChild(items[0]);
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    ended(finger);
    EXPECT_TRUE(activated.empty());
}

} // namespace
