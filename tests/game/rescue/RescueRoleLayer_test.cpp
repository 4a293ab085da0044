/*
 * Puts one patient screen at a time on a test stage and follows it from creation through slide-in,
 * treatment and report to its own removal. The fixture's open() wires the screen to a recording
 * delegate, holds a reference to it and lets the slide-in finish; tests about the first moments
 * build the screen by hand instead. A simulated finger goes through the touch dispatcher and runs
 * one frame after an event, so a count of moves is also a measure of game time. Checks read
 * opacity, texture and position straight from the nodes, between calls to advance().
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/Component/FadeSprite.h"
#include "Classes/Component/TargetRectMoveItem.h"
#include "Classes/Rescue/RescueRoleLayer.h"
#include "Classes/util/STVisibleRect.h"
#include "RubbingFinger.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/render/TextureCache.h"
#include "support/KitTestSupport.h"

namespace {

using engine::Vec2;
using rescuetest::RubbingFinger;

// The rescue house's side: notes each report with what the patient looked like at that moment.
struct House : RescueRoleLayerDelegate {
    // The state is copied inside the callback because the screen later slides off and detaches
    // itself; a check made afterwards would see another position and no parent. With layer still
    // null, as in tests that don't go through open(), just the count is kept.
    void onRescueGameDone() override
    {
        ++reports;
        if (layer != nullptr) {
            healthyWhenTold = shows(layer->getPatient(), "Rescue/mifeng_1.png");
            patientWhenTold = layer->getPatient()->getPosition();
            onStageWhenTold = layer->getParent() != nullptr;
        }
    }
    // Compares texture pointers, not pixels, so it relies on the cache giving back the same
    // texture object for the same file name.
    static bool shows(const engine::Sprite* sprite, const char* file)
    {
        return sprite->getTexture() == engine::TextureCache::getInstance()->addImage(file);
    }
    RescueRoleLayer* layer = nullptr;
    int reports = 0;
    bool healthyWhenTold = false;
    bool onStageWhenTold = false;
    Vec2 patientWhenTold;
};

// What a screen of one type has to show when it opens: the picture on its marks, the picture of
// the tool at rest and the number of marks.
struct Ailment {
    RescueRoleIssueType type;
    const char* overlay;
    const char* tool;
    int overlays;
};

// The bugs are the one row with several marks. The healing test uses that number to decide whether
// its time limits apply.
constexpr Ailment kAilments[] = {
    {kRescueRoleIssueWater, "Rescue/shui.png", "Rescue/zhijin.png", 1},
    {kRescueRoleIssueNet, "Rescue/zhizhuwang.png", "Rescue/jiandao_1.png", 1},
    {kRescueRoleIssueFaver, "Rescue/fashao.png", "Rescue/bingdai.png", 1},
    {kRescueRoleIssueBugs, "Rescue/chongzi.png", "Rescue/jiazi_1.png", 4},
    {kRescueRoleIssueWingBroke, "Rescue/chibangshangkou.png", "Rescue/yaogao.png", 1},
    {kRescueRoleIssueEyeBlood, "Rescue/hongxuesi.png", "Rescue/yanyaoshui_1.png", 1},
};

class RescueRoleLayerTest : public engine::test::StageTest {
protected:
    void SetUp() override
    {
        StageTest::SetUp();
        // Seeds the drand48 family, so random values drawn from it repeat from run to run.
        srand48(2024);
    }
    // A patient screen on the running layer, slid in and ready to treat.
    RescueRoleLayer* open(RescueRoleIssueType type)
    {
        RescueRoleLayer* layer = RescueRoleLayer::createWithIssueType(type);
        EXPECT_NE(layer, nullptr);
        if (layer == nullptr) {
            return nullptr;
        }
        // Delegate and house are linked before the screen joins the stage, so a report can't
        // arrive while house.layer is still null or points to the previous screen.
        layer->setDelegate(&house);
        house.layer = layer;
        held = layer;
        stage->addChild(layer, 2);
        // One second outlasts the slide-in, which another test here finds finished after 0.8 s.
        // Positions read after open() are therefore resting positions.
        advance(1.0f);
        return layer;
    }
    // The lambda runs when the finger acts, not at construction, so it doesn't matter that the
    // members below are built later.
    RubbingFinger finger{[this] { advance(kFrameStep); }};
    House house;
    // Keeps the screen alive after it removes itself from the stage; without it, reading
    // getParent() at the end of a treatment would touch a freed object. Opening the next screen
    // drops the previous one.
    engine::RefPtr<RescueRoleLayer> held;
};

TEST_F(RescueRoleLayerTest, UnknownAilmentsMakeNoScreen)
{
    // The valid types run from 0 to 5, so -1 and 6 test both edges and 99 a value far outside.
    for (int type : {-1, 6, 99}) {
        EXPECT_EQ(RescueRoleLayer::createWithIssueType(static_cast<RescueRoleIssueType>(type)), nullptr) << type;
    }
}

TEST_F(RescueRoleLayerTest, TheBeeSlidesInOverTheFadingInRoomAndTheToolWaitsAtHome)
{
    // Built without open(), since the starting state has to be read before a single frame has run.
    RescueRoleLayer* layer = RescueRoleLayer::createWithIssueType(kRescueRoleIssueFaver);
    ASSERT_NE(layer, nullptr);
    held = layer;
    const Vec2 place = layer->getPatientPlace();
    EXPECT_TRUE(place.fuzzyEquals({390, 366}, 0.01f));
    // The bee starts 600 points to the left of its place: 390 - 600 = -210, outside the left edge.
    EXPECT_TRUE(layer->getPatient()->getPosition().fuzzyEquals(place - Vec2(600, 0), 0.01f));
    EXPECT_EQ(layer->getBackground()->getOpacity(), 0);
    EXPECT_TRUE(layer->getTool()->getPosition().fuzzyEquals({864, 416}, 0.01f));
    EXPECT_TRUE(layer->getTool()->getStartLocation().fuzzyEquals({864, 416}, 0.01f));

    stage->addChild(layer, 2);
    advance(0.5f);
    // The two animations differ in length: at 0.5 s the room is fully opaque while the bee is
    // still short of its place, and by 0.8 s the bee has arrived.
    EXPECT_EQ(layer->getBackground()->getOpacity(), 255);
    EXPECT_LT(layer->getPatient()->getPosition().x, place.x);
    advance(0.3f);
    EXPECT_TRUE(layer->getPatient()->getPosition().fuzzyEquals(place, 0.01f));

    // Let go anywhere, the tool glides home.
    finger.down(layer->getTool()->getPosition());
    finger.carryTo({200, 650});
    finger.up();
    advance(0.25f);
    EXPECT_TRUE(layer->getTool()->getPosition().fuzzyEquals({864, 416}, 0.01f));
    EXPECT_EQ(house.reports, 0);
}

TEST_F(RescueRoleLayerTest, EachAilmentIsRubbedAwayWithItsOwnToolAndTheBeeHeals)
{
    for (const Ailment& ailment : kAilments) {
        SCOPED_TRACE(ailment.overlay);
        // Starts the counts and flags afresh for the next ailment; otherwise the report of the
        // previous one would already satisfy the checks.
        house = House();
        RescueRoleLayer* layer = open(ailment.type);
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->getOverlays().size(), static_cast<size_t>(ailment.overlays));
        EXPECT_TRUE(House::shows(layer->getPatient(), "Rescue/mifeng_2.png"));
        EXPECT_TRUE(House::shows(layer->getTool(), ailment.tool));
        const Vec2 place = layer->getPatient()->getPosition();

        int moves = 0;
        finger.down(layer->getTool()->getPosition());
        for (FadeSprite* overlay : layer->getOverlays()) {
            EXPECT_TRUE(House::shows(overlay, ailment.overlay));
            // A bug may already have gone under the tweezers on their way to another.
            if (overlay->getOpacity() == 0) {
                continue;
            }
            // Counts the moves of the approach that already overlap the mark, because rubbing
            // begins at first contact and not when the centres meet.
            moves += finger.carryOnto(layer->getTool(), overlay);
            // The limit of 2000 moves turns a mark that doesn't fade into a failed check instead
            // of an endless loop.
            moves += finger.rubUntil([overlay] { return overlay->getOpacity() == 0; }, 2000);
            EXPECT_EQ(overlay->getOpacity(), 0);
        }
        if (ailment.overlays == 1) {
            // Moves over the mark, one a frame: 60 moves a second.
            const float seconds = static_cast<float>(moves) / 60.0f;
            std::printf("rubbing %s: %d moves over it, %.2f s\n", ailment.overlay, moves, seconds);
            EXPECT_GE(seconds, 1.5f);
            EXPECT_LE(seconds, 8.0f);
        }
        // The report comes with a delay: none yet on the frame the last mark reaches zero, one
        // within the next 0.8 s.
        EXPECT_EQ(house.reports, 0);
        advance(0.8f);
        EXPECT_EQ(house.reports, 1);
        EXPECT_TRUE(house.healthyWhenTold);
        EXPECT_TRUE(house.onStageWhenTold);
        // The bee is still at rest when the report comes, so the delegate is told before the
        // screen starts to leave.
        EXPECT_TRUE(house.patientWhenTold.fuzzyEquals(place, 0.01f));
        EXPECT_TRUE(layer->isHealed());

        // The drag was released: the finger no longer moves the tool, which has gone home.
        finger.move({-40, 0});
        advance(0.2f);
        EXPECT_TRUE(layer->getTool()->getPosition().fuzzyEquals({864, 416}, 0.01f));
        finger.up();

        // Healed about 0.25 s ago; the screen leaves from 1.5 s and is gone 1.2 s later.
        advance(1.4f);
        // About 0.25 + 1.4 = 1.65 s after healing the screen is past its 1.5 s start, so the bee
        // has moved left but is still attached. Another 1.2 s makes 2.85 s, past the end at 2.7 s.
        EXPECT_NE(layer->getParent(), nullptr);
        EXPECT_LT(layer->getPatient()->getPosition().x, place.x);
        advance(1.2f);
        EXPECT_EQ(layer->getParent(), nullptr) << "the screen should have removed itself";
        EXPECT_EQ(house.reports, 1);
    }
}

TEST_F(RescueRoleLayerTest, AToolGrabbedWhileTheBeeSlidesInWorksOnTheBeeWhereItRests)
{
    RescueRoleLayer* layer = RescueRoleLayer::createWithIssueType(kRescueRoleIssueWingBroke);
    ASSERT_NE(layer, nullptr);
    layer->setDelegate(&house);
    held = layer;
    stage->addChild(layer, 2);
    // The grab happens with the bee still far to the left. If the tool kept the wound's area as it
    // was at that moment, rubbing at the resting place would do nothing.
    finger.down(layer->getTool()->getPosition());
    advance(0.8f);
    FadeSprite* wound = layer->getOverlays().front();
    finger.carryOnto(layer->getTool(), wound);
    finger.rubUntil([wound] { return wound->getOpacity() == 0; }, 600);
    EXPECT_EQ(wound->getOpacity(), 0);
    finger.up();
}

TEST_F(RescueRoleLayerTest, BugsWaitForTheLastOfTheFour)
{
    RescueRoleLayer* layer = open(kRescueRoleIssueBugs);
    ASSERT_NE(layer, nullptr);
    // A copy of the list, so the indexes below keep meaning the same bugs whatever the screen does
    // with its own list.
    const std::vector<FadeSprite*> bugs = layer->getOverlays();
    ASSERT_EQ(bugs.size(), 4u);
    const float scales[] = {0.8f, 0.9f, 1.0f, 1.1f};
    for (size_t k = 0; k < bugs.size(); ++k) {
        EXPECT_FLOAT_EQ(bugs[k]->getScaleX(), scales[k]);
        // Each bug twitches on the spot.
        EXPECT_NE(bugs[k]->getNumberOfRunningActions(), 0u);
    }

    // An order whose path from the tool's home never crosses the last bug.
    finger.down(layer->getTool()->getPosition());
    for (size_t k : {2, 3, 0}) {
        finger.carryOnto(layer->getTool(), bugs[k]);
        finger.rubUntil([&] { return bugs[k]->getOpacity() == 0; }, 50);
    }
    finger.up();
    // Two seconds is well beyond the 0.8 s in which a finished treatment reports, so silence here
    // means that the screen is waiting for the fourth bug.
    advance(2.0f);
    EXPECT_EQ(house.reports, 0);
    EXPECT_EQ(bugs[1]->getOpacity(), 255);
    // Cured bugs leave the tool's target list and the rest close up: the untouched bug moves to
    // index 0, and index 1 lies past the end and gives null.
    EXPECT_EQ(layer->getTool()->getTargetNode(0), bugs[1]);
    EXPECT_EQ(layer->getTool()->getTargetNode(1), nullptr);

    // A second drag finishes the work, which shows that the cures of the first one survive letting
    // go of the tool.
    finger.down(layer->getTool()->getPosition());
    finger.carryOnto(layer->getTool(), bugs[1]);
    finger.rubUntil([&] { return bugs[1]->getOpacity() == 0; }, 50);
    advance(0.8f);
    EXPECT_EQ(house.reports, 1);
    finger.up();
}

TEST_F(RescueRoleLayerTest, EyeDropsShowTheSqueezedBottleOnlyWhileHeld)
{
    RescueRoleLayer* layer = open(kRescueRoleIssueEyeBlood);
    ASSERT_NE(layer, nullptr);
    TargetRectMoveItem* bottle = layer->getTool();
    EXPECT_TRUE(House::shows(bottle, "Rescue/yanyaoshui_1.png"));
    finger.down(bottle->getPosition());
    // The target is worked out from the bottle's position before the move, so the finger travels
    // about 108 points and is still down when the squeezed picture is checked.
    finger.carryTo(bottle->getPosition() + Vec2(-100, 40));
    EXPECT_TRUE(House::shows(bottle, "Rescue/yanyaoshui_2.png"));
    finger.up();
    advance(0.25f);
    EXPECT_TRUE(House::shows(bottle, "Rescue/yanyaoshui_1.png"));
}

TEST_F(RescueRoleLayerTest, OnAWideScreenTheToolWaitsAtItsHomePlusTheOffset)
{
    namespaceST::STVisibleRect::setupVisibleRect(engine::Size(1366, 768), engine::Size(1024, 768));
    const Vec2 offset = namespaceST::STVisibleRect::getDesignOffset();
    // With a zero offset the two checks below would pass even if the screen ignored it.
    ASSERT_GT(offset.x, 0.0f);
    RescueRoleLayer* layer = RescueRoleLayer::createWithIssueType(kRescueRoleIssueNet);
    ASSERT_NE(layer, nullptr);
    held = layer;
    EXPECT_TRUE(layer->getTool()->getStartLocation().fuzzyEquals(Vec2(864, 416) + offset, 0.01f));
    // The bee keeps to the background's point, less the horizontal offset.
    const Vec2 onBackground = layer->getBackground()->convertToWorldSpace({390, 366});
    EXPECT_TRUE(layer->getPatientPlace().fuzzyEquals(onBackground - Vec2(offset.x, 0), 0.01f));
}

} // namespace
