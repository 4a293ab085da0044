/*
 * Sends finger touches through the shared touch dispatcher at a menu holding one item, and counts
 * how often the item's callback runs. The fixture builds on a base that supplies a running scene,
 * hangs the menu in it, and keeps the counter that the callback raises. The tests steer down, move
 * and up separately where the state between them matters, and otherwise use whole taps. They also
 * cover fades between scenes, touch priority against a second listener, layout of several items,
 * and a callback that takes the menu out of the scene.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"

namespace engine {
namespace {

using test::Finger;

// The menu sits at the centre (512, 384); an item at (0, 0) of 100 x 50 covers x 462..562, y 359..409.
constexpr Vec2 kOnItem{512, 384};
constexpr Vec2 kOffItem{700, 384};

// Claims each touch it is offered, so began tells how many touches got past the menu.
struct Claimer : TouchDelegate {
    bool touchBegan(Touch*) override
    {
        ++began;
        return true;
    }
    int began = 0;
};

class MenuTest : public test::UiTest {
protected:
    void SetUp() override
    {
        // The base creates the scene that the menu is added to below, so it has to run first.
        UiTest::SetUp();
        item = MenuItem::create([this](Ref*) { ++activations; });
        item->setContentSize(Size(100, 50));
        menu = Menu::create({item});
        scene->addChild(menu);
    }
    void TearDown() override
    {
        // The dispatcher is a singleton that outlives the fixture, while below is a member of it,
        // so the pointer must be gone before the fixture is destroyed.
        TouchDispatcher::getInstance()->removeDelegate(&below);
        UiTest::TearDown();
    }
    MenuItem* item = nullptr;
    Menu* menu = nullptr;
    int activations = 0;
    Claimer below;
};

// What counts is where the finger goes down and where it is released. Leaving the item on the way
// does no harm if it comes back, but a touch that began elsewhere never becomes the item's.
TEST_F(MenuTest, ActivatesOnlyWhenReleasedOverTheItem)
{
    struct Case {
        const char* name;
        Vec2 down;
        std::vector<Vec2> moves;
        int expected;
    };
    const Case cases[] = {
        {"tap", kOnItem, {}, 1},
        {"slide within", kOnItem, {{520, 390}, {540, 400}}, 1},
        {"slide off", kOnItem, {kOffItem}, 0},
        {"off and back", kOnItem, {kOffItem, {500, 380}}, 1},
        {"starts off", kOffItem, {kOnItem}, 0},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so the count starts again for each.
        activations = 0;
        Finger finger;
        finger.down(c.down);
        EXPECT_EQ(activations, 0) << c.name << ": nothing before the release";
        for (Vec2 m : c.moves) {
            finger.moveTo(m);
        }
        finger.up();
        EXPECT_EQ(activations, c.expected) << c.name;
        // A touch must leave no state behind, whether it activated the item, slid off, or was
        // never claimed; otherwise the next case would start half pressed.
        EXPECT_FALSE(menu->isTracking()) << c.name;
        EXPECT_FALSE(item->isSelected()) << c.name;
    }
}

// Each way of switching the item off is undone again, and the tap after that proves it was the
// cause of the silence rather than a broken set-up.
TEST_F(MenuTest, DisabledOrHiddenNeverActivates)
{
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::function<void()> restore;
    };
    Node* holder = Node::create();
    const Case cases[] = {
        {"disabled item", [&] { item->setEnabled(false); }, [&] { item->setEnabled(true); }},
        {"hidden item", [&] { item->setVisible(false); }, [&] { item->setVisible(true); }},
        {"disabled menu", [&] { menu->setEnabled(false); }, [&] { menu->setEnabled(true); }},
        {"hidden menu", [&] { menu->setVisible(false); }, [&] { menu->setVisible(true); }},
        {"hidden ancestor",
         [&] {
             // Leaving the scene drops the parent's reference, so an extra one keeps the menu
             // alive until the holder has taken it. The holder is given no position, which leaves
             // the menu where kOnItem still hits it. Restoring only shows the holder again; the
             // menu stays under it, and no later case follows.
             menu->retain();
             menu->removeFromParent(false);
             holder->addChild(menu);
             menu->release();
             scene->addChild(holder);
             holder->setVisible(false);
         },
         [&] { holder->setVisible(true); }},
    };
    for (const Case& c : cases) {
        activations = 0;
        c.spoil();
        Finger finger;
        finger.down(kOnItem);
        // The touch must be refused when it goes down, not merely ignored at the release.
        EXPECT_FALSE(item->isSelected()) << c.name;
        finger.up();
        EXPECT_EQ(activations, 0) << c.name;
        c.restore();
        finger.tap(kOnItem);
        EXPECT_EQ(activations, 1) << c.name << ": works again once restored";
    }
}

// With either scale at zero the product of the two is zero, as in 30 x 0, so the item's transform
// has no inverse and a screen point cannot be mapped into the item.
TEST_F(MenuTest, AnItemScaledToNothingTakesNoTouch)
{
    // (50, 25) lies inside the item's own 100 x 50 when read without any transform.
    const Vec2 scales[] = {{0, 0}, {30, 0}, {0, 1}};
    for (Vec2 s : scales) {
        item->setScale(s.x, s.y);
        // The first point is where the flattened item lies; the second would hit if the touch were
        // taken as already being in the item's own coordinates.
        for (Vec2 at : {kOnItem, Vec2(50, 25)}) {
            Finger().tap(at);
        }
        EXPECT_EQ(activations, 0) << s.x << " x " << s.y;
    }
    // The item has to recover, so a zero scale must leave nothing behind.
    item->setScale(1.0f);
    Finger().tap(kOnItem);
    EXPECT_EQ(activations, 1);
}

// Both menus have an item of the same size in the same place, so a tap at kOnItem would hit either
// one, and the time within the fade alone decides which counter goes up.
TEST_F(MenuTest, DuringAFadeOnlyTheSceneOnScreenTakesTouches)
{
    int incomingActivations = 0;
    MenuItem* other = MenuItem::create([&](Ref*) { ++incomingActivations; });
    other->setContentSize(Size(100, 50));
    Scene* incoming = Scene::create();
    incoming->addChild(Menu::create({other}));
    Director::getInstance()->replaceSceneWithFade(incoming, 1.0f);
    struct Step {
        int frames; // of 1/60 s, before the tap
        int outgoing;
        int incoming;
    };
    // The old scene fades to black in the first half, the new one comes out of it in the second.
    const Step steps[] = {{6, 1, 0}, {18, 2, 0}, {12, 2, 1}, {18, 2, 2}};
    // Frames and counts both add up over the steps. The taps come after 6, 24, 36 and 54 frames,
    // or 0.1, 0.4, 0.6 and 0.9 s of a one-second fade, so the first two fall before the middle and
    // the last two after it.
    for (const Step& step : steps) {
        frames(step.frames);
        Finger().tap(kOnItem);
        EXPECT_EQ(activations, step.outgoing) << Director::getInstance()->getFrameCount();
        EXPECT_EQ(incomingActivations, step.incoming) << Director::getInstance()->getFrameCount();
    }
}

TEST_F(MenuTest, PriorityAndSwallowDecideWhoElseHearsTheTouch)
{
    // Priority 0 puts the claimer behind the menu's default, since a lower number is asked first.
    // It swallows too, which matters once the order is turned round below.
    TouchDispatcher::getInstance()->addTargetedDelegate(&below, 0, true);
    EXPECT_EQ(menu->getTouchPriority(), Menu::kDefaultTouchPriority);

    Finger finger;
    finger.tap(kOnItem);
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(below.began, 0) << "the menu swallows what it claims";

    finger.tap(kOffItem);
    EXPECT_EQ(below.began, 1) << "a touch off every item goes on";

    menu->setSwallowsTouches(false);
    finger.tap(kOnItem);
    EXPECT_EQ(activations, 2);
    EXPECT_EQ(below.began, 2) << "without swallowing the touch goes on as well";

    // Now 10 comes after the claimer's 0, so the claimer is asked first and the menu hears
    // nothing.
    menu->setTouchPriority(10);
    finger.tap(kOnItem);
    EXPECT_EQ(activations, 2) << "a handler asked earlier swallowed it";
    EXPECT_EQ(below.began, 3);
}

TEST_F(MenuTest, SpriteItemShowsThePictureOfItsState)
{
    std::vector<uint8_t> px(8 * 8 * 4, 255);
    Texture2D* texture = Texture2D::createWithPixels(px.data(), 8, 8);
    Sprite* normal = Sprite::createWithTexture(texture);
    Sprite* selected = Sprite::createWithTexture(texture);
    Sprite* disabled = Sprite::createWithTexture(texture);
    MenuItemSprite* sprite = MenuItemSprite::create(normal, selected, disabled, [this](Ref*) { ++activations; });
    // Scaled, the sprite covers x 172..252 and y 344..424, clear of the fixture's own item, which
    // begins at x 462.
    sprite->setScale(10.0f); // 80 x 80 on screen
    sprite->setPosition(Vec2(-300, 0));
    menu->addChild(sprite);
    const Vec2 onSprite{212, 384};

    // Joins a letter for each visible picture, so two shown at once give a text such as "ns" and
    // fail the comparison as surely as the wrong one.
    auto shown = [&] {
        return std::string(normal->isVisible() ? "n" : "") + (selected->isVisible() ? "s" : "") +
               (disabled->isVisible() ? "d" : "");
    };
    EXPECT_EQ(shown(), "n");
    Finger finger;
    finger.down(onSprite);
    EXPECT_EQ(shown(), "s");
    finger.moveTo(kOffItem);
    EXPECT_EQ(shown(), "n") << "the highlight follows the finger";
    finger.moveTo(onSprite);
    finger.up();
    EXPECT_EQ(shown(), "n");
    EXPECT_EQ(activations, 1);
    sprite->setEnabled(false);
    EXPECT_EQ(shown(), "d");
}

// The row is 100 + 50 + 100 wide plus two gaps of 50, 350 in all, so it starts at -175 and the
// first centre is at -125. The column is 200 high and starts at 100: the first centre is 75, the
// second item spans 0 to -20, and the third is centred at -85.
TEST_F(MenuTest, ItemsLineUpInARowOrAColumnWithPadding)
{
    MenuItem* second = MenuItem::create();
    second->setContentSize(Size(50, 20));
    MenuItem* third = MenuItem::create();
    third->setContentSize(Size(100, 30));
    menu->addChild(second, 1);
    menu->addChild(third, 2);
    struct Case {
        bool row;
        Vec2 expected[3];
    };
    // Widths 100, 50, 100 and heights 50, 20, 30, with 50 points between them.
    const Case cases[] = {
        {true, {{-125, 0}, {0, 0}, {125, 0}}},
        {false, {{0, 75}, {0, -10}, {0, -85}}},
    };
    // The column is laid out straight after the row, so aligning must also bring the other
    // coordinate back to 0.
    for (const Case& c : cases) {
        if (c.row) {
            menu->alignItemsHorizontallyWithPadding(50);
        } else {
            menu->alignItemsVerticallyWithPadding(50);
        }
        MenuItem* items[] = {item, second, third};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(items[i]->getPosition(), c.expected[i]) << (c.row ? "row " : "column ") << i;
        }
    }
    menu->removeChild(second);
    menu->removeChild(third);
    menu->alignItemsHorizontallyWithPadding(50);
    EXPECT_EQ(item->getPosition(), Vec2(0, 0)) << "a single item is centred";
}

TEST_F(MenuTest, ACallBackMayRemoveTheMenu)
{
    // Replaces the fixture's callback. The menu leaves the scene while it is still handling the
    // release that called it, so its touch handling must bear being unregistered midway.
    item->setCallback([this](Ref*) {
        ++activations;
        menu->removeFromParent();
    });
    Finger finger;
    finger.tap(kOnItem);
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(menu->getParent(), nullptr);
    EXPECT_FALSE(TouchDispatcher::getInstance()->isRegistered(menu));
}

TEST_F(MenuTest, OnlyMenuItemsBelong)
{
    // Marks the log first, so an older message cannot satisfy the check. The test goes on after
    // the assertion, which must therefore log and return rather than end the process.
    size_t mark = LogRing::mark();
    menu->addChild(Node::create());
    EXPECT_TRUE(LogRing::containsSince(mark, "Assert failed: Menu only supports MenuItem objects as children"));
}

} // namespace
} // namespace engine
