/*
 * Plays the care game through simulated touches and time, first as a full series and then one
 * treatment screen at a time. A screen slides in, its marks are worked away with the tool or a
 * band-aid is tapped, and after a pause the delegate hears which step is done. CareLayer answers
 * that call with the next screen or, after the last step, with the reward board; the single-screen
 * tests put a Recorder in its place. Sliding, reporting and removal take simulated time, so the
 * advance calls between touches and checks are part of each scenario.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/Care/CareLayer.h"
#include "Classes/Care/CareRoleLayer.h"
#include "Classes/Component/FadeSprite.h"
#include "Classes/Component/RectMenu.h"
#include "Classes/Component/TargetRectMoveItem.h"
#include "Classes/Reward/GameOverBoard.h"
#include "Classes/Reward/ItemManager.h"
#include "Classes/Scene/ButtonsLayer.h"
#include "Classes/Scene/GameController.h"
#include "Classes/util/DRScrollView.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItemSprite.h"
#include "support/ActivityTestSupport.h"
#include "support/RewardTestSupport.h"

namespace {

using engine::LogRing;
using engine::Vec2;

// Keeps reports in order of arrival and with repeats, so a test can tell a missing report from a
// double one. Tests that reuse it for several cases clear it before each.
struct Recorder : CareRoleLayerDelegate {
    void onCareGameDone(CareRoleIssueType type) override { told.push_back(type); }
    std::vector<CareRoleIssueType> told;
};

class CareTest : public engine::test::ActivityTest {
protected:
    // The step's screen alone on the stage, slid in and ready.
    CareRoleLayer* patientFor(CareRoleIssueType type)
    {
        CareRoleLayer* layer = CareRoleLayer::createWithIssueType(type);
        EXPECT_NE(layer, nullptr);
        layer->setDelegate(&recorder);
        stage->addChild(layer);
        // Positions are read and touched right after this, so the slide-in has to be over. At 0.2
        // seconds the patient is still far to the right.
        advance(1.2f);
        return layer;
    }

    // Band-aid i of the list, scrolled into the middle of the strip.
    engine::MenuItem* showBandage(CareRoleLayer* layer, int i)
    {
        // The caller must pass a tag that is in the list, 1 to 30 here: item stays null otherwise
        // and is used right after the loop.
        engine::MenuItem* item = nullptr;
        for (engine::Node* child : layer->getBandageMenu()->getChildren()) {
            if (child->getTag() == i) {
                item = dynamic_cast<engine::MenuItem*>(child);
            }
        }
        DRScrollView* strip = layer->getBandageStrip();
        // A child is seen at the content offset plus its own y, so this offset brings the item's
        // centre to half the view height. With a view 600 high and an item at y 1000 the offset is
        // -700.
        strip->setContentOffset(Vec2(0, strip->getViewSize().height * 0.5f - item->getPositionY()));
        return item;
    }

    // Treats whatever issue the screen shows, through the touch path, and lets it finish.
    void treat(CareRoleLayer* layer, int bandage = 3)
    {
        if (layer->getIssueType() == kCareRoleIssueHurt) {
            tap(worldOf(showBandage(layer, bandage)));
        } else {
            // Starts as null and is then handed on from mark to mark, so the treatment is one
            // unbroken drag, lifted only after the last overlay.
            engine::Touch* finger = nullptr;
            for (FadeSprite* overlay : layer->getOverlays()) {
                finger = workOn(layer->getTool(), overlay, 400, finger);
            }
            ended(finger);
        }
        // The report is delayed: a finished mark waits 0.75 seconds, a chosen band-aid about one
        // second.
        advance(1.0f);
    }

    // The newest patient screen of the care centre.
    static CareRoleLayer* newestPatient(CareLayer* care)
    {
        // Does not stop at the first match, because a finished screen can still be a child while
        // it slides away and the one furthest along the child list is wanted.
        CareRoleLayer* newest = nullptr;
        for (engine::Node* child : care->getChildren()) {
            if (auto* patient = dynamic_cast<CareRoleLayer*>(child)) {
                newest = patient;
            }
        }
        return newest;
    }

    // Returns null while no board is up, which the series test uses to show that the reward does
    // not come early.
    static GameOverBoard* boardOn(CareLayer* care)
    {
        for (engine::Node* child : care->getChildren()) {
            if (auto* board = dynamic_cast<GameOverBoard*>(child)) {
                return board;
            }
        }
        return nullptr;
    }

    // Screens are given its address, so it belongs to the fixture and stays alive for the whole
    // test body.
    Recorder recorder;
};

TEST_F(CareTest, FiveStepsInOrderThenTheBoardAndPlayAgainStartsAFreshSeries)
{
    // Log lines are counted from this point, which keeps those of earlier tests out of the totals.
    const size_t mark = LogRing::mark();
    CareLayer* care = CareLayer::create();
    ASSERT_NE(care, nullptr);
    stage->addChild(care);
    advance(1.2f);
    EXPECT_FALSE(LogRing::containsSince(mark, "CareLayer::_loadCareRoleLayer")) << "the first screen comes without it";

    std::vector<std::string> rewards;
    for (int series = 0; series < 2; ++series) {
        SCOPED_TRACE(series);
        // The issue types are numbered in playing order, so the loop counter doubles as the
        // expected type.
        for (int step = 0; step < kCareRoleIssueCount; ++step) {
            SCOPED_TRACE(step);
            CareRoleLayer* patient = newestPatient(care);
            ASSERT_NE(patient, nullptr);
            ASSERT_EQ(patient->getIssueType(), step) << "no step is skipped";
            EXPECT_EQ(boardOn(care), nullptr) << "no board before the germs are gone";
            treat(patient);
            advance(2.0f); // the finished screen slides away and is gone
        }
        GameOverBoard* board = boardOn(care);
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->getLocalZOrder(), CareLayer::kBoardZOrder);
        rewards.push_back(board->getRewardName());
        EXPECT_TRUE(ItemManager::getInstance()->isItemUnlocked(rewards.back()));
        // Gives the last patient time to slide off behind the board before play again is pressed.
        advance(3.0f);
        EXPECT_EQ(newestPatient(care), nullptr) << "every screen has gone";
        tap(worldOf(board->getPlayAgainButton()));
        advance(1.2f);
    }
    EXPECT_NE(rewards[0], rewards[1]) << "a new reward each time";
    // Starts at 1 because step 0 is special. Steps 1 to 4 are loaded once in each of the two
    // series, which makes two lines. Step 0 of the very first series is loaded without a line, so
    // its two come from the two presses of play again.
    for (int step = 1; step < kCareRoleIssueCount; ++step) {
        const std::string line = "CareLayer::_loadCareRoleLayer = " + std::to_string(step);
        EXPECT_EQ(LogRing::countSince(mark, line), 2u) << line;
        EXPECT_EQ(LogRing::countSince(mark, "_dismissThisLayer m_eIssueType = " + std::to_string(step)), 2u);
    }
    EXPECT_EQ(LogRing::countSince(mark, "CareLayer::_loadCareRoleLayer = 0"), 2u)
        << "play again loads the first step with the line, both times";
    // The second press opened a third series that is not played; its first screen must be up and
    // the next button hidden again.
    CareRoleLayer* again = newestPatient(care);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getIssueType(), kCareRoleIssueSticks);
    EXPECT_FALSE(care->getButtonsLayer()->getNextButton()->isVisible());
}

TEST_F(CareTest, TheBoardsNextLeadsWhereItsRewardCanBeUsed)
{
    // The reference held here keeps care usable for the second case, after the first one has
    // changed the scene.
    engine::RefPtr<CareLayer> care(CareLayer::create());
    ASSERT_NE(care.get(), nullptr);
    stage->addChild(care.get());
    advance(1.2f);
    const struct {
        const char* lastLocked;
        const char* entry;
    } cases[] = {{"Work/extras/3.png", "GameController::enterWorkScene"},
                 {"Dress/qunzi/4.png", "GameController::enterDressScene"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastLocked);
        // The destination depends on the kind of reward, so the reward has to be fixed beforehand
        // by leaving just this item to win.
        rewardtest::leaveLocked(c.lastLocked);
        // Reporting the last step directly brings up the board without playing the series.
        care->onCareGameDone(kCareRoleIssueBugs);
        ASSERT_NE(boardOn(care.get()), nullptr);
        EXPECT_EQ(boardOn(care.get())->getRewardName(), c.lastLocked);
        care->didClickItem(GameOverBoard::kNextTag);
        EXPECT_EQ("GameController::" + std::string(GameController::getInstance()->getLastEnteredName()), c.entry);
        // Lets the transition run out, with a small margin, before the next case asks for another
        // scene.
        advance(GameController::kTransitionSeconds + 0.1f);
        // boardOn returns the first board it finds, so the old one must go or the next case would
        // read its reward.
        care->removeChild(boardOn(care.get()), true);
    }
}

TEST_F(CareTest, EachToolStepEndsOnlyWhenItsLastMarkIsGoneAndTellsOnce)
{
    struct Case {
        CareRoleIssueType type;
        size_t marks;
        const char* tool;
    };
    const Case cases[] = {
        {kCareRoleIssueSticks, 3, "Care/jiazi_1.png"},
        {kCareRoleIssueDust, 1, "Care/saohui.png"},
        {kCareRoleIssueDirty, 1, "Care/penwu.png"},
        {kCareRoleIssueBugs, 4, "Care/jiazi_1.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        recorder.told.clear();
        CareRoleLayer* layer = patientFor(c.type);
        engine::RefPtr<CareRoleLayer> keep(layer); // to see it leave its parent
        ASSERT_NE(layer->getTool(), nullptr);
        EXPECT_EQ(layer->getTool()->getStillName(), c.tool);
        EXPECT_EQ(worldOf(layer->getTool()), CareRoleLayer::kToolHome);
        ASSERT_EQ(layer->getOverlays().size(), c.marks);
        EXPECT_EQ(worldOf(layer->getPatient()), worldOf(layer->getPatient()->getParent()) + layer->getPatientPlace())
            << "slid in and settled";

        // All but the last mark: the step goes on.
        engine::Touch* finger = nullptr;
        // Stops one short of the end. With 3 marks it works marks 0 and 1; with 1 mark it does not
        // run and finger stays null, hence the check before ended.
        for (size_t i = 0; i + 1 < c.marks; ++i) {
            finger = workOn(layer->getTool(), layer->getOverlays()[i], 400, finger);
        }
        if (finger != nullptr) {
            ended(finger);
        }
        // Longer than the 0.75 seconds a finished mark waits, so a report sent too early would
        // show up here.
        advance(1.0f);
        EXPECT_TRUE(recorder.told.empty());

        ended(workOn(layer->getTool(), layer->getOverlays().back(), 400));
        advance(1.0f);
        EXPECT_EQ(recorder.told, std::vector<CareRoleIssueType>{c.type});
        EXPECT_EQ(worldOf(layer->getTool()), CareRoleLayer::kToolHome) << "the tool glided home";
        // Leaves room for a wrong second report and for the slide-out, after which keep still
        // makes the layer readable.
        advance(3.0f);
        EXPECT_EQ(recorder.told.size(), 1u) << "told exactly once";
        EXPECT_EQ(layer->getParent(), nullptr) << "slid away and removed itself";
    }
}

TEST_F(CareTest, AToolGrabbedWhileTheBeeSlidesInWorksOnceTheBeeIsThere)
{
    const CareRoleIssueType types[] = {kCareRoleIssueSticks, kCareRoleIssueDust, kCareRoleIssueDirty,
                                       kCareRoleIssueBugs};
    for (CareRoleIssueType type : types) {
        SCOPED_TRACE(type);
        recorder.told.clear();
        CareRoleLayer* layer = CareRoleLayer::createWithIssueType(type);
        ASSERT_NE(layer, nullptr);
        layer->setDelegate(&recorder);
        stage->addChild(layer);
        advance(0.2f); // the bee is still far to the right
        ASSERT_NE(layer->getTool(), nullptr);
        engine::Touch* finger = began(worldOf(layer->getTool()), 91);
        // One touch spans the arrival: it begins at 0.2 seconds and the work starts at 0.8, with
        // no new grab in between.
        advance(0.6f); // it has arrived; the finger has held the tool all along
        for (FadeSprite* overlay : layer->getOverlays()) {
            workOn(layer->getTool(), overlay, 400, finger);
        }
        ended(finger);
        advance(1.0f);
        EXPECT_EQ(recorder.told, std::vector<CareRoleIssueType>{type});
        // The finished screen has to leave before the next type is put on the stage. The layer is
        // not used after this, as no reference to it is held.
        advance(3.0f);
    }
}

TEST_F(CareTest, TheBandAidShownIsTheOnePressedAndASecondPressDoesNothing)
{
    struct Case {
        int first;
        int second;
    };
    // Covers both ends of the list and its middle. The second press names a different picture each
    // time, so a wrong replacement would show in the texture check.
    const Case cases[] = {{1, 2}, {17, 16}, {30, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        recorder.told.clear();
        CareRoleLayer* layer = patientFor(kCareRoleIssueHurt);
        engine::RefPtr<CareRoleLayer> keep(layer);
        EXPECT_EQ(layer->getBandageMenu()->getChildrenCount(), 30u);
        auto* placeholder =
            dynamic_cast<engine::Sprite*>(layer->getPatient()->getChildByTag(CareRoleLayer::kBandageTag));
        ASSERT_NE(placeholder, nullptr);
        EXPECT_FALSE(placeholder->isVisible());

        tap(worldOf(showBandage(layer, c.first)));
        tap(worldOf(showBandage(layer, c.second)));
        // Sprites made from the same picture share one texture, so comparing textures tells which
        // band-aid is shown.
        engine::Sprite* expected = engine::Sprite::create("Care/Chuangketie/" + std::to_string(c.first) + ".png");
        EXPECT_TRUE(placeholder->isVisible());
        EXPECT_EQ(placeholder->getTexture(), expected->getTexture()) << "the first band-aid pressed";
        FadeSprite* wound = layer->getOverlays().front();
        EXPECT_EQ(wound->getOpacity(), 255) << "the wound stays under the band-aid";
        EXPECT_TRUE(recorder.told.empty()) << "told a second after the choice";
        advance(1.1f);
        EXPECT_EQ(recorder.told, std::vector<CareRoleIssueType>{kCareRoleIssueHurt});
        advance(2.0f);
        EXPECT_EQ(recorder.told.size(), 1u);
        EXPECT_EQ(layer->getParent(), nullptr);
    }
}

TEST_F(CareTest, TheBandAidListRunsUpToItsTopEndAndAScrolledListPressesNothing)
{
    CareRoleLayer* layer = patientFor(kCareRoleIssueHurt);
    DRScrollView* strip = layer->getBandageStrip();
    // The 30 band-aids take up 180 each.
    EXPECT_EQ(strip->getContainerSize().height, 5400);
    EXPECT_EQ(strip->getContentOffset(), strip->minContainerOffset()) << "band-aid 1 at the top";
    // A drag that starts on a band-aid scrolls the list and chooses nothing.
    engine::Touch* finger = began(worldOf(showBandage(layer, 5)));
    // Moves the finger up by 20 times 15, that is 300, which is more than one row of the list and
    // clearly no tap.
    for (int i = 0; i < 20; ++i) {
        moveBy(finger, Vec2(0, 15));
        advance(kFrameStep);
    }
    ended(finger);
    // Outlasts the one-second delay of a choice, so a band-aid picked by mistake would have been
    // reported by now.
    advance(2.0f);
    EXPECT_TRUE(recorder.told.empty());
    EXPECT_FALSE(layer->getPatient()->getChildByTag(CareRoleLayer::kBandageTag)->isVisible());
}

} // namespace
