/*
 * Drives ControlButton with simulated fingers and checks the events it sends, its zoom, its
 * background pictures and its place among other touch handlers. The fixture puts one button in the
 * scene and records each event's name in order, so a whole gesture is compared as one string such
 * as "down exit upOutside". Animation moves on only when a test runs frames, so scale checks come
 * after a few of them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/ControlButton.h"

namespace engine {
namespace {

using test::Finger;

// Makes an opaque white sprite of w by h pixels, four bytes each. The cast comes first so that the
// whole product is computed as size_t.
NineSliceSprite* picture(int w, int h)
{
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 255);
    Texture2D* texture = Texture2D::createWithPixels(px.data(), w, h);
    return NineSliceSprite::createWithTexture(texture, Rect(0, 0, static_cast<float>(w), static_cast<float>(h)),
                                              Rect::zero());
}

// Expects a single event; a combination of several matches no case and gives "?".
const char* nameOf(ControlEvent e)
{
    switch (e) {
    case ControlEvent::TouchDown:
        return "down";
    case ControlEvent::DragInside:
        return "dragInside";
    case ControlEvent::DragOutside:
        return "dragOutside";
    case ControlEvent::DragEnter:
        return "enter";
    case ControlEvent::DragExit:
        return "exit";
    case ControlEvent::TouchUpInside:
        return "upInside";
    case ControlEvent::TouchUpOutside:
        return "upOutside";
    case ControlEvent::TouchCancel:
        return "cancel";
    default:
        return "?";
    }
}

constexpr ControlEvent kAllTouchEvents =
    ControlEvent::TouchDown | ControlEvent::DragInside | ControlEvent::DragOutside | ControlEvent::DragEnter |
    ControlEvent::DragExit | ControlEvent::TouchUpInside | ControlEvent::TouchUpOutside | ControlEvent::TouchCancel;

// A 100 x 60 button centred at (300, 300): x 250..350, y 270..330.
constexpr Vec2 kInside{300, 300};
constexpr Vec2 kOutside{500, 300};

class ControlButtonTest : public test::UiTest {
protected:
    // The base SetUp has to run first, because the scene that the button joins comes from it.
    void SetUp() override
    {
        UiTest::SetUp();
        button = ControlButton::create(picture(100, 60));
        button->setPosition(Vec2(300, 300));
        button->addTargetWithActionForControlEvents(
            this, [this](Ref*, ControlEvent e) { events.push_back(nameOf(e)); }, kAllTouchEvents);
        scene->addChild(button);
    }
    // Puts one space between names and none at the ends; with no events the result is empty, which
    // the tests use to mean silence.
    std::string joined() const
    {
        std::string s;
        for (const std::string& e : events) {
            s += (s.empty() ? "" : " ") + e;
        }
        return s;
    }
    ControlButton* button = nullptr;
    std::vector<std::string> events;
};

TEST_F(ControlButtonTest, UpInsideOnlyWhenTheTouchEndsInside)
{
    struct Case {
        Vec2 down;
        std::vector<Vec2> moves;
        bool cancel;
        const char* expected;
    };
    // A move is named by where the finger was and where it is now: the first step out gives only
    // "exit", and a second step outside gives "dragOutside". In the last row the touch starts
    // outside, so the button never takes it and later moving in sends nothing.
    const Case cases[] = {
        {kInside, {}, false, "down upInside"},
        {kInside, {{310, 305}}, false, "down dragInside upInside"},
        {kInside, {kOutside}, false, "down exit upOutside"},
        {kInside, {kOutside, {600, 300}}, false, "down exit dragOutside upOutside"},
        {kInside, {kOutside, kInside}, false, "down exit enter upInside"},
        {kInside, {}, true, "down cancel"},
        {kOutside, {kInside}, false, ""},
    };
    for (const Case& c : cases) {
        events.clear();
        Finger finger;
        finger.down(c.down);
        for (Vec2 m : c.moves) {
            finger.moveTo(m);
        }
        if (c.cancel) {
            finger.cancel();
        } else {
            finger.up();
        }
        EXPECT_EQ(joined(), c.expected);
        // However the gesture ends, the button must not stay highlighted.
        EXPECT_FALSE(button->isHighlighted());
    }
}

TEST_F(ControlButtonTest, NoEventsWhileDisabledOrUntouchable)
{
    Finger finger;
    button->setEnabled(false);
    finger.tap(kInside);
    button->setEnabled(true);
    button->setTouchEnabled(false);
    finger.tap(kInside);
    EXPECT_EQ(joined(), "");

    button->setTouchEnabled(true);
    // "down" is recorded before touch is switched off, so it is the only event left once the
    // finger lifts.
    finger.down(kInside);
    button->setTouchEnabled(false); // a press in progress is dropped without an event
    finger.up();
    EXPECT_EQ(joined(), "down");
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(ControlButtonTest, ZoomsFromItsOwnScaleWhilePressed)
{
    // Unequal scales show that the zoom multiplies each axis and returns to the button's own
    // values rather than to 1.
    button->setScale(0.8f, 1.1f);
    Finger finger;
    finger.down(kInside);
    EXPECT_TRUE(button->isHighlighted());
    frames(6);
    EXPECT_FLOAT_EQ(button->getScaleX(), 0.8f * ControlButton::kZoomFactor);
    EXPECT_FLOAT_EQ(button->getScaleY(), 1.1f * ControlButton::kZoomFactor);
    finger.up();
    frames(6);
    EXPECT_FLOAT_EQ(button->getScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(button->getScaleY(), 1.1f);

    button->setZoomOnTouchDown(false);
    finger.down(kInside);
    frames(6);
    EXPECT_FLOAT_EQ(button->getScaleX(), 0.8f) << "no zoom when switched off";
    finger.up();
}

// A button that zooms its own way, as the stepping stones do.
class RowButton : public ControlButton {
public:
    static RowButton* create(NineSliceSprite* background) { return createAutoreleased<RowButton>(background); }
    // Calls Control directly, which skips ControlButton's version, and stops any action running
    // under the zoom tag, so the scale is left alone.
    void setHighlighted(bool on) override
    {
        Control::setHighlighted(on);
        stopActionByTag(kZoomActionTag);
        calls.push_back(on);
    }
    std::vector<bool> calls;
};

TEST_F(ControlButtonTest, AnOverriddenHighlightReplacesTheZoom)
{
    RowButton* stone = RowButton::create(picture(40, 40));
    stone->setPosition(Vec2(700, 600));
    stone->setScale(0.8f);
    scene->addChild(stone);
    Finger finger;
    finger.down(Vec2(700, 600));
    frames(6);
    finger.up();
    // One press and release must reach the override exactly twice, on and then off.
    EXPECT_EQ(stone->calls, (std::vector<bool>{true, false}));
    EXPECT_FLOAT_EQ(stone->getScale(), 0.8f);
}

TEST_F(ControlButtonTest, BackgroundsFollowStateAndPreferredSize)
{
    NineSliceSprite* normal = button->getBackgroundSpriteForState(ControlState::Normal);
    NineSliceSprite* pressed = picture(10, 10);
    button->setBackgroundSpriteForState(pressed, ControlState::Highlighted);
    button->setPreferredSize(Size(200, 80));
    EXPECT_EQ(button->getContentSize(), Size(200, 80));
    // The preferred size also reaches the picture of a state that is not showing, here one made at
    // 10 by 10.
    EXPECT_EQ(pressed->getPreferredSize(), Size(200, 80));
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(pressed->isVisible());
    button->setHighlighted(true);
    EXPECT_FALSE(normal->isVisible());
    EXPECT_TRUE(pressed->isVisible());
    button->setHighlighted(false);
    EXPECT_EQ(button->getBackgroundSpriteForState(ControlState::Disabled), normal) << "missing states show normal";
}

TEST_F(ControlButtonTest, PriorityOrdersItAmongOtherHandlers)
{
    ControlButton* over = ControlButton::create(picture(100, 60));
    over->setPosition(Vec2(300, 300));
    int overDowns = 0;
    over->addTargetWithActionForControlEvents(
        nullptr, [&](Ref*, ControlEvent) { ++overDowns; }, ControlEvent::TouchDown);
    scene->addChild(over);
    Finger finger;
    finger.tap(kInside);
    EXPECT_EQ(joined(), "down upInside") << "equal priorities: registered first, asked first";
    EXPECT_EQ(overDowns, 0);
    // A lower number is asked first, so -5 puts this button ahead although it was registered
    // later.
    over->setTouchPriority(-5);
    finger.tap(kInside);
    EXPECT_EQ(overDowns, 1);
    // The events are not cleared between taps, so the unchanged string still describes the first
    // one.
    EXPECT_EQ(joined(), "down upInside") << "the earlier handler swallowed the second tap";
}

} // namespace
} // namespace engine
