// The typical road of a player, step by step: the map, the rescue house, the third bee with its
// fever, the ice bag rubbed over it until the fever has gone, the healed bee, the reward board,
// and next to the room where the reward can be used.
#include <gtest/gtest.h>

#include "Classes/Component/FadeSprite.h"
#include "Classes/Component/TargetRectMoveItem.h"
#include "Classes/Component/TouchItem.h"
#include "Classes/Rescue/RescueLayer.h"
#include "Classes/Rescue/RescueRoleLayer.h"
#include "Classes/Reward/ItemManager.h"
#include "Player.h"
#include "RoadTest.h"

namespace e2e {
namespace {

class TypicalRoad : public RoadTest {};

// The rescue house's bees hover; the third one is the feverish one.
constexpr int kThirdBee = 2;

TEST_F(TypicalRoad, FeverOfTheThirdBeeRubbedAwayWithTheIceBagWinsARewardAndNextLeadsOn)
{
    play([](GameDriver& game) {
        Player player(game);
        ASSERT_TRUE(player.walkInto(Place::Rescue, "RescueLayer")) << game.screen();
        EXPECT_TRUE(game.logged("GameController::enterRescueScene"));
        game.wait(1.5f);

        auto* house = dynamic_cast<RescueLayer*>(game.mainLayer());
        ASSERT_NE(house, nullptr);
        ASSERT_TRUE(game.tap(house->getBee(kThirdBee)));
        auto* patient = dynamic_cast<RescueRoleLayer*>(game.waitForNode("RescueRoleLayer", 2.0f));
        ASSERT_NE(patient, nullptr);
        EXPECT_EQ(patient->getIssueType(), kRescueRoleIssueFaver);
        // The bee slides in before it can be treated.
        game.wait(1.5f);
        ASSERT_FALSE(patient->getOverlays().empty());
        FadeSprite* fever = patient->getOverlays().front();
        TargetRectMoveItem* iceBag = patient->getTool();
        ASSERT_NE(iceBag, nullptr);
        const engine::Vec2 home = GameDriver::centreOf(iceBag);

        // Each move over the fever fades it a little, until it has gone.
        size_t before = game.logMark();
        ASSERT_TRUE(player.treat(iceBag, {fever}));
        EXPECT_TRUE(game.loggedSince(before, "IceBagHandler"));
        EXPECT_EQ(fever->getOpacity(), 0);
        // 0.75 s after the fever has gone the bag goes home and the bee is healed.
        game.wait(1.0f);
        EXPECT_TRUE(game.logged("RescueRoleLayer::toolsDidWorkDone==>ailment"));
        EXPECT_LT((GameDriver::centreOf(iceBag) - home).length(), 4.0f) << "the ice bag is back home";

        std::string reward = player.waitForBoard();
        ASSERT_TRUE(ItemManager::isRewardItemName(reward)) << reward;
        EXPECT_TRUE(GameDriver::stored(reward));
        EXPECT_EQ(game.find("RescueRoleLayer"), nullptr) << "the patient screen has gone";
        EXPECT_EQ(ItemManager::getInstance()->_getUnlockItems().size(), size_t{ItemManager::kItemCount - 1});

        ASSERT_TRUE(player.leaveBoard(true));
        const char* next = reward.find("Work") != std::string::npos ? "WorkLayer" : "DressLayer";
        EXPECT_TRUE(game.waitForScreen(next)) << reward << " led to " << game.screen();
    });
}

} // namespace
} // namespace e2e
