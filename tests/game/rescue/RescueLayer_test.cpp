/*
 * Plays the rescue house the way a finger would: it taps bees, rubs ailments away and presses the
 * buttons of the reward board. The fixture puts a new house on stage for each test, and the
 * helpers find the open patient or board by searching the house's children. Touches and time go
 * together, since the finger draws frames as it moves. Settings and sound are shared by the suite,
 * so unlocked rewards last from one test to the next unless a test sets them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "Classes/Component/FadeSprite.h"
#include "Classes/Component/TouchItem.h"
#include "Classes/Rescue/RescueLayer.h"
#include "Classes/Rescue/RescueRoleLayer.h"
#include "Classes/Reward/GameOverBoard.h"
#include "Classes/Reward/ItemManager.h"
#include "Classes/Scene/ButtonsLayer.h"
#include "Classes/Scene/GameController.h"
#include "Classes/util/SoundUtil.h"
#include "RubbingFinger.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/UserDefault.h"
#include "engine/scene/Scene.h"
#include "engine/ui/MenuItemSprite.h"
#include "support/KitTestSupport.h"
#include "support/RewardTestSupport.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec2;
using rescuetest::RubbingFinger;

struct BeeSpot {
    Vec2 at; // on the 1024 x 768 screen, where the background's points are the screen's
    float scaleX;
};

// The index is the bee's number and also the issue type its patient opens with. A scaleX of -1
// turns the picture to face the other way.
constexpr BeeSpot kBeeSpots[RescueLayer::kBeeCount] = {
    {{523, 220}, -1}, {{177, 205}, 1}, {{192, 419}, 1}, {{557, 582}, -1}, {{706, 430}, -1}, {{858, 243}, 1},
};

class RescueHouseTest : public engine::test::StageTest {
protected:
    static void SetUpTestSuite()
    {
        s_dir = fs::temp_directory_path() / ("mellivo-rescue-" + std::to_string(getpid()));
        fs::create_directories(s_dir);
        engine::FileUtils::getInstance()->setWritablePath(s_dir.string());
        engine::UserDefault::getInstance()->resetForPath((s_dir / "UserDefault.sqlite").string());
    }
    static void TearDownTestSuite()
    {
        SoundUtil::purgeInstance();
        engine::AudioEngine::getInstance()->end();
        // The store is pointed away from its file before the folder is deleted.
        engine::UserDefault::getInstance()->resetForPath("");
        fs::remove_all(s_dir);
    }
    void SetUp() override
    {
        StageTest::SetUp();
        // A fixed seed makes whatever is drawn from this generator the same on each run.
        srand48(11);
        showHouse();
        // A failed check inside showHouse() leaves only that function, so the result is checked
        // again here to stop the test.
        ASSERT_NE(house, nullptr);
    }
    // A fresh rescue house on stage at once, as after a fade into it.
    void showHouse()
    {
        // Cleared first, so a failure on the way leaves null and not a pointer into the scene that
        // is being replaced.
        house = nullptr;
        engine::Scene* scene = RescueLayer::scene();
        ASSERT_NE(scene, nullptr);
        engine::Director::getInstance()->replaceScene(scene);
        // The new scene takes the stage with the next frame, so one is drawn before the house is
        // used.
        advance(kFrameStep);
        house = dynamic_cast<RescueLayer*>(scene->getChildren().front());
    }

    // The pointers are borrowed from the house and hold only until a patient is removed, so tests
    // ask again after each tap.
    std::vector<RescueRoleLayer*> patients() const
    {
        std::vector<RescueRoleLayer*> found;
        for (engine::Node* child : house->getChildren()) {
            if (auto* patient = dynamic_cast<RescueRoleLayer*>(child)) {
                found.push_back(patient);
            }
        }
        return found;
    }
    GameOverBoard* board() const
    {
        for (engine::Node* child : house->getChildren()) {
            if (auto* found = dynamic_cast<GameOverBoard*>(child)) {
                return found;
            }
        }
        return nullptr;
    }
    void tap(Vec2 at)
    {
        // A tap uses a finger of its own and leaves the fixture's rubbing finger alone.
        RubbingFinger tapper([this] { advance(kFrameStep); });
        tapper.down(at, 50);
        tapper.up();
    }
    // A button's position is in its parent's points, so the parent converts it to the screen point
    // that the finger needs.
    void tapButton(engine::Node* button) { tap(button->getParent()->convertToWorldSpace(button->getPosition())); }
    // Touches the bee, waits for the patient to slide in and rubs its ailment away.
    RescueRoleLayer* treat(int bee)
    {
        tap(kBeeSpots[bee].at);
        std::vector<RescueRoleLayer*> open = patients();
        // The fatal checks can't be used in a function that returns a value, so the failure is
        // reported here and the return below ends the treatment with null.
        EXPECT_EQ(open.size(), 1u);
        if (open.size() != 1) {
            return nullptr;
        }
        RescueRoleLayer* patient = open.front();
        // The patient screen slides in first; the tool is picked up only when it has come to rest.
        advance(1.0f);
        finger.down(patient->getTool()->getPosition());
        for (FadeSprite* overlay : patient->getOverlays()) {
            // An overlay that is already invisible needs no rubbing and is passed over.
            if (overlay->getOpacity() != 0) {
                finger.carryOnto(patient->getTool(), overlay);
                // Rubbing goes on until this overlay has faded out completely, and the finger
                // stays down for the next one.
                finger.rubUntil([overlay] { return overlay->getOpacity() == 0; }, 2000);
            }
        }
        finger.up();
        // The healing is given a moment to take effect after the finger is lifted. This time
        // counts towards whatever follows the healing.
        advance(0.8f);
        EXPECT_TRUE(patient->isHealed());
        return patient;
    }

    static fs::path s_dir;
    RescueLayer* house = nullptr;
    // The callback lets the stage run on while the finger moves, so the touches meet a live scene.
    RubbingFinger finger{[this] { advance(kFrameStep); }};
};

fs::path RescueHouseTest::s_dir;

TEST_F(RescueHouseTest, SixBeesHoverInTheirPlacesWithWingsOfTheirOwnPace)
{
    ASSERT_NE(house->getButtonsLayer(), nullptr);
    EXPECT_FALSE(house->getButtonsLayer()->getNextButton()->isVisible());
    EXPECT_EQ(house->getButtonsLayer()->getLocalZOrder(), RescueLayer::kButtonsZOrder);
    EXPECT_FALSE(house->isTouchEnabled());

    std::vector<TouchItem*> bees;
    for (int i = 0; i < RescueLayer::kBeeCount; ++i) {
        TouchItem* bee = house->getBee(i);
        ASSERT_NE(bee, nullptr) << i;
        EXPECT_TRUE(bee->getPosition().fuzzyEquals(kBeeSpots[i].at, 0.01f)) << i;
        EXPECT_FLOAT_EQ(bee->getScaleX(), kBeeSpots[i].scaleX) << i;
        EXPECT_EQ(bee->getLocalZOrder(), RescueLayer::kBeeZOrder);
        bees.push_back(bee);
    }

    // The time between the first two changes of picture is one frame of the wing beat.
    constexpr float kStep = 1.0f / 500.0f;
    std::vector<engine::Texture2D*> shown;
    std::vector<std::vector<float>> changes(bees.size());
    for (TouchItem* bee : bees) {
        shown.push_back(bee->getTexture());
    }
    // Half a second is enough even for the slowest wings: with 0.15 s a frame, two changes come
    // within 0.3 s.
    for (float t = 0; t < 0.5f; t += kStep) {
        engine::Director::getInstance()->drawFrame(kStep);
        for (size_t i = 0; i < bees.size(); ++i) {
            // Only a change of texture is recorded, so a picture that stays for many steps leaves
            // a single entry.
            if (bees[i]->getTexture() != shown[i]) {
                shown[i] = bees[i]->getTexture();
                changes[i].push_back(t);
            }
        }
    }
    std::vector<float> paces;
    for (size_t i = 0; i < bees.size(); ++i) {
        ASSERT_GE(changes[i].size(), 2u) << i;
        const float pace = changes[i][1] - changes[i][0];
        // Changes are seen only at whole steps of 0.002 s, so the measured pace may be off by a
        // little at either end; two steps, 0.004 s, are allowed for.
        EXPECT_GE(pace, 0.05f - 2 * kStep) << i;
        EXPECT_LE(pace, 0.15f + 2 * kStep) << i;
        paces.push_back(pace);
    }
    bool allAlike = true;
    for (float pace : paces) {
        // Each pace is compared with the first bee's, so one bee that differs by 0.006 s or more
        // is enough to show that they don't beat as one.
        allAlike = allAlike && std::abs(pace - paces.front()) < 3 * kStep;
    }
    EXPECT_FALSE(allAlike) << "every bee beats its wings at the same pace";
}

TEST_F(RescueHouseTest, TheRoomBuzzesWhileTheHouseIsOnStage)
{
    constexpr const char* kBuzz = "Sounds/27_beesound.mp3";
    EXPECT_EQ(SoundUtil::getInstance()->getLoopTable().count(kBuzz), 1u);
    // An empty scene takes the house off the stage, and the buzz has to leave the loop table with
    // it.
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    advance(kFrameStep);
    EXPECT_EQ(SoundUtil::getInstance()->getLoopTable().count(kBuzz), 0u);
}

TEST_F(RescueHouseTest, EachBeeOpensItsOwnAilment)
{
    const size_t mark = engine::LogRing::mark();
    for (int i = 0; i < RescueLayer::kBeeCount; ++i) {
        tap(kBeeSpots[i].at);
        std::vector<RescueRoleLayer*> open = patients();
        ASSERT_EQ(open.size(), 1u) << i;
        EXPECT_EQ(open.front()->getIssueType(), i);
        EXPECT_EQ(open.front()->getLocalZOrder(), RescueLayer::kPatientZOrder);
        EXPECT_EQ(open.front()->getDelegate(), house);
        // The patient screen covers the bees, so it has to go before the next bee can be tapped.
        open.front()->removeFromParent();
    }
    // Six taps give six touches, so no tap reached two bees.
    EXPECT_EQ(engine::LogRing::countSince(mark, "TouchItem::touchBegan"), 6u);
}

TEST_F(RescueHouseTest, ACoveredBeeOpensNoSecondPatient)
{
    tap(kBeeSpots[0].at);
    // The screen has to be fully in place, or the second tap could still find bee 4 uncovered.
    advance(1.0f);
    // Bee 4 sits beside the tool, under the patient screen's background.
    tap(kBeeSpots[4].at);
    EXPECT_EQ(patients().size(), 1u);
}

TEST_F(RescueHouseTest, ATreatedBeeEndsOnARewardBoardAndPlayAgainStaysInTheHouse)
{
    RescueRoleLayer* patient = treat(2);
    ASSERT_NE(patient, nullptr);
    GameOverBoard* first = board();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getLocalZOrder(), RescueLayer::kRewardZOrder);
    // The name is kept as a copy, because the board is gone once play again has been pressed.
    const std::string reward = first->getRewardName();
    EXPECT_TRUE(ItemManager::getInstance()->isItemUnlocked(reward)) << reward;

    // The patient screen slides away under the board and is gone 2.7 s after the healing.
    advance(2.8f);
    EXPECT_TRUE(patients().empty());
    tapButton(first->getPlayAgainButton());
    EXPECT_EQ(board(), nullptr);
    // The running scene is still the one that holds this house, so play again changed no scene.
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), house->getParent());

    // The same bee again: the same ailment, a new board with a new reward.
    patient = treat(2);
    ASSERT_NE(patient, nullptr);
    EXPECT_EQ(patient->getIssueType(), kRescueRoleIssueFaver);
    ASSERT_NE(board(), nullptr);
    // The first reward is unlocked by now, so it must not be handed out a second time.
    EXPECT_NE(board()->getRewardName(), reward);
}

TEST_F(RescueHouseTest, NextLeadsWhereThisBoardsRewardCanBeUsed)
{
    // One visit to the board: the reward it should hand out, the button to press and the log line
    // that shows where it led.
    struct Round {
        const char* lastLocked;
        int button;
        const char* entered; // none for play again
    };
    // A beehive reward left behind with play again does not decide where a later dress reward leads.
    const Round rounds[] = {
        {"Work/color/2.png", GameOverBoard::kPlayAgainTag, nullptr},
        {"Dress/maozi/3.png", GameOverBoard::kNextTag, "GameController::enterDressScene"},
        {"Work/extras/27.png", GameOverBoard::kNextTag, "GameController::enterWorkScene"},
    };
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.lastLocked);
        // Next leaves for a screen that is in the game now; the following round starts anew.
        if (engine::Director::getInstance()->isInTransition() || !house->isRunning()) {
            showHouse();
            ASSERT_NE(house, nullptr);
        }
        rewardtest::leaveLocked(round.lastLocked);
        const size_t mark = engine::LogRing::mark();
        // Ends the game directly, since only the board matters here and no ailment has to be
        // rubbed away.
        house->onRescueGameDone();
        ASSERT_NE(board(), nullptr);
        EXPECT_EQ(board()->getRewardName(), round.lastLocked);
        EXPECT_TRUE(ItemManager::getInstance()->isItemUnlocked(round.lastLocked));
        advance(1.5f);
        const bool next = round.button == GameOverBoard::kNextTag;
        tapButton(next ? board()->getNextButton() : board()->getPlayAgainButton());
        EXPECT_EQ(board(), nullptr);
        // This works both ways: next has to enter some screen, and play again must not enter any.
        EXPECT_EQ(engine::LogRing::containsSince(mark, "GameController::enter"), next);
        if (round.entered != nullptr) {
            EXPECT_TRUE(engine::LogRing::containsSince(mark, round.entered));
        }
    }
}

} // namespace
