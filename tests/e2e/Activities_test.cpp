// The activities played through from the map to their reward board and on: the care centre's
// five steps, the rescue house's six bees, the workshop's hive, each left once with play again
// and once with next.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/Care/CareRoleLayer.h"
#include "Classes/Component/FadeSprite.h"
#include "Classes/Component/RectMenu.h"
#include "Classes/Component/TouchItem.h"
#include "Classes/Rescue/RescueLayer.h"
#include "Classes/Rescue/RescueRoleLayer.h"
#include "Classes/Reward/ItemManager.h"
#include "Player.h"
#include "RoadTest.h"
#include "engine/scene/Node.h"

namespace e2e {
namespace {

// Plays whole activities through the scene tree, with taps and rubs on real nodes, and checks the
// rewards that come out. Each test hands play() a function in which a Player walks from the map
// into a place, treats whatever the current step or bee shows and waits for the board, which
// yields the reward's name. Leaving the board with false starts the activity again, with true it
// goes on to a screen that depends on the reward. Two further tests stop half-way through a
// treatment and compare opacities before and after an interruption, since the opacity of an
// overlay is its progress.
class ActivityRoad : public RoadTest {};

const char* nextScreenFor(const std::string& reward)
{
    // rfind with start 0 can match only at the very beginning, so this is a prefix test: "Work/"
    // further inside a name does not count.
    return reward.rfind("Work/", 0) == 0 ? "WorkLayer" : "DressLayer";
}

// Goes by the issue type because more than one CareRoleLayer may be found at a time. Returns null
// while the wanted step is not there yet, so callers can poll with it.
CareRoleLayer* careStep(GameDriver& game, CareRoleIssueType type)
{
    for (engine::Node* node : game.findAll("CareRoleLayer")) {
        auto* step = dynamic_cast<CareRoleLayer*>(node);
        if (step != nullptr && step->getIssueType() == type) {
            return step;
        }
    }
    return nullptr;
}

// Waits for the step to slide in and deals with it as a child would.
void playCareStep(GameDriver& game, Player& player, CareRoleIssueType type)
{
    CareRoleLayer* step = nullptr;
    // Looks once per frame and advances the game itself, so the 4 seconds are the game's time and
    // the result does not hang on the speed of the machine.
    for (float waited = 0; waited < 4.0f && step == nullptr; waited += GameDriver::kFrameStep) {
        step = careStep(game, type);
        game.frames(1);
    }
    ASSERT_NE(step, nullptr) << "step " << type;
    game.wait(1.5f);
    // Whether the step has a tool decides how it is played: with one, the tool is used on the
    // overlays; without one, it is the band-aid step, which takes a single tap.
    if (step->getTool() != nullptr) {
        ASSERT_TRUE(player.treat(step->getTool(), step->getOverlays())) << "step " << type;
        return;
    }
    // The wound: any band-aid of the strip that shows covers it.
    ASSERT_NE(step->getBandageMenu(), nullptr);
    engine::Node* bandage = nullptr;
    for (engine::Node* item : step->getBandageMenu()->getChildren()) {
        engine::Vec2 at = GameDriver::centreOf(item);
        // The strip can hold items beyond the screen's edge, where a tap would miss, so the first
        // one that is both visible and on the screen is kept.
        if (bandage == nullptr && GameDriver::onScreen(at) && item->isVisible()) {
            bandage = item;
        }
    }
    ASSERT_NE(bandage, nullptr);
    ASSERT_TRUE(game.tap(bandage));
}

void playCareCentre(GameDriver& game, Player& player)
{
    // Counts through the enum, so its values must follow one another without gaps and in the order
    // in which the centre shows the steps.
    for (int type = kCareRoleIssueSticks; type < kCareRoleIssueCount; ++type) {
        SCOPED_TRACE(type);
        playCareStep(game, player, static_cast<CareRoleIssueType>(type));
        // A failed ASSERT in playCareStep returns only from that function. Without this check the
        // loop would go on and wait in vain for each of the remaining steps.
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

TEST_F(ActivityRoad, CareCentreFiveStepsTwiceOverThroughPlayAgainThenNext)
{
    play([](GameDriver& game) {
        Player player(game);
        ASSERT_TRUE(player.walkInto(Place::Care, "CareLayer")) << game.screen();
        EXPECT_TRUE(game.logged("GameController::enterCareScene"));

        playCareCentre(game, player);
        std::string first = player.waitForBoard();
        ASSERT_TRUE(ItemManager::isRewardItemName(first)) << first;
        EXPECT_TRUE(GameDriver::stored(first));

        // Play again: the five steps from the thorns on, and another reward.
        ASSERT_TRUE(player.leaveBoard(false));
        playCareCentre(game, player);
        std::string second = player.waitForBoard();
        ASSERT_TRUE(ItemManager::isRewardItemName(second)) << second;
        // A reward already won must not be given again while others are locked.
        EXPECT_NE(second, first);
        EXPECT_TRUE(GameDriver::stored(second));
        // Despite its name the list holds what is still locked: with two rewards won, its size is
        // the total less two.
        EXPECT_EQ(ItemManager::getInstance()->_getUnlockItems().size(), size_t{ItemManager::kItemCount - 2});

        ASSERT_TRUE(player.leaveBoard(true));
        EXPECT_TRUE(game.waitForScreen(nextScreenFor(second))) << second << " led to " << game.screen();
    });
}

// Touches the house's bee and treats it; the board follows.
void rescueBee(GameDriver& game, Player& player, int index)
{
    // Looked up afresh for each bee, so that no pointer to the house is kept across a board and
    // play again.
    auto* house = dynamic_cast<RescueLayer*>(game.mainLayer());
    ASSERT_NE(house, nullptr);
    ASSERT_TRUE(game.tap(house->getBee(index)));
    // The cast passes null on, so the check below catches both a layer that never came and one of
    // another type.
    auto* patient = dynamic_cast<RescueRoleLayer*>(game.waitForNode("RescueRoleLayer", 2.0f));
    ASSERT_NE(patient, nullptr);
    EXPECT_EQ(patient->getIssueType(), index);
    game.wait(1.5f);
    ASSERT_TRUE(player.treat(patient->getTool(), patient->getOverlays())) << "bee " << index;
}

TEST_F(ActivityRoad, RescueHouseEveryBeeTreatedEachBoardPlayAgainThenNext)
{
    play([](GameDriver& game) {
        Player player(game);
        ASSERT_TRUE(player.walkInto(Place::Rescue, "RescueLayer")) << game.screen();
        game.wait(1.5f);
        // Outlives the loop because the last bee's reward decides which screen next leads to.
        std::string reward;
        for (int bee = 0; bee < RescueLayer::kBeeCount; ++bee) {
            SCOPED_TRACE(bee);
            rescueBee(game, player, bee);
            reward = player.waitForBoard();
            ASSERT_TRUE(ItemManager::isRewardItemName(reward)) << reward;
            EXPECT_TRUE(GameDriver::stored(reward));
            // The last bee's board stays open here; it is the one left with next after the loop.
            if (bee + 1 < RescueLayer::kBeeCount) {
                ASSERT_TRUE(player.leaveBoard(false));
                game.wait(1.0f);
                EXPECT_EQ(game.screen(), "RescueLayer");
            }
        }
        EXPECT_EQ(ItemManager::getInstance()->_getUnlockItems().size(),
                  size_t{ItemManager::kItemCount - RescueLayer::kBeeCount});
        ASSERT_TRUE(player.leaveBoard(true));
        EXPECT_TRUE(game.waitForScreen(nextScreenFor(reward))) << reward << " led to " << game.screen();
    });
}

TEST_F(ActivityRoad, BackgroundOrNoInTheMiddleOfATreatmentLosesNothing)
{
    play([](GameDriver& game) {
        Player player(game);
        ASSERT_TRUE(player.walkInto(Place::Rescue, "RescueLayer")) << game.screen();
        game.wait(1.5f);
        auto* house = dynamic_cast<RescueLayer*>(game.mainLayer());
        ASSERT_TRUE(game.tap(house->getBee(0)));
        auto* patient = dynamic_cast<RescueRoleLayer*>(game.waitForNode("RescueRoleLayer", 2.0f));
        ASSERT_NE(patient, nullptr);
        game.wait(1.5f);
        FadeSprite* water = patient->getOverlays().front();
        // Stops the rubbing as soon as the opacity falls below 160, which leaves the overlay
        // partly washed off: the state that the interruptions must preserve.
        ASSERT_TRUE(player.rubWith(patient->getTool(), water, 10.0f, [water] { return water->getOpacity() < 160; }));
        const uint8_t halfway = water->getOpacity();
        // At 0 the treatment would be finished and there would be nothing left to lose.
        EXPECT_GT(halfway, 0);
        player.visitBackground();
        EXPECT_EQ(water->getOpacity(), halfway) << "the treatment so far is kept";
        // The same pointer, not just a layer of the same kind: the scene must have been kept, not
        // built again. The water pointer used on both sides relies on that too.
        EXPECT_EQ(game.find("RescueRoleLayer"), patient);
        // The start-over question answered NO keeps it too.
        game.back();
        ASSERT_TRUE(player.waitForQuestion());
        ASSERT_TRUE(player.answer(false));
        EXPECT_EQ(water->getOpacity(), halfway);
        EXPECT_EQ(game.find("RescueRoleLayer"), patient);
        game.wait(1.0f);
        // Finishing from the half-way state up to a reward shows that the layer still works after
        // the interruptions and does not merely look unchanged.
        ASSERT_TRUE(player.treat(patient->getTool(), patient->getOverlays()));
        EXPECT_TRUE(ItemManager::isRewardItemName(player.waitForBoard()));
    });
}

TEST_F(ActivityRoad, BackgroundBetweenTwoThornsOfTheCareCentreLosesNothing)
{
    play([](GameDriver& game) {
        Player player(game);
        ASSERT_TRUE(player.walkInto(Place::Care, "CareLayer")) << game.screen();
        game.wait(1.5f);
        CareRoleLayer* step = careStep(game, kCareRoleIssueSticks);
        ASSERT_NE(step, nullptr);
        // One thorn is pulled and another must be left over, so a single overlay would not do.
        ASSERT_GT(step->getOverlays().size(), 1u);
        FadeSprite* first = step->getOverlays().front();
        ASSERT_TRUE(player.treat(step->getTool(), {first}));
        std::vector<int> thorns;
        for (FadeSprite* thorn : step->getOverlays()) {
            thorns.push_back(thorn->getOpacity());
        }
        // 255 is fully opaque, a thorn not yet touched. Without one the step would be complete and
        // the interruption would not fall between two thorns.
        ASSERT_GT(std::count(thorns.begin(), thorns.end(), 255), 0) << "a thorn is left to pull";
        player.visitBackground();
        // Compared one by one, so a pulled thorn that comes back is noticed as well as a remaining
        // one that vanishes.
        for (size_t i = 0; i < thorns.size(); ++i) {
            EXPECT_EQ(step->getOverlays()[i]->getOpacity(), thorns[i]) << "thorn " << i;
        }
        ASSERT_TRUE(player.treat(step->getTool(), step->getOverlays()));
        // The step is done and the band-aid comes next.
        playCareStep(game, player, kCareRoleIssueHurt);
    });
}

} // namespace
} // namespace e2e
