// The long run: every one of the 115 items won, the last ones in real plays, and from then on the
// award cup on every board, also after a restart. The store is filled directly up to the last
// two items first, as a long-time player's store would be.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/Component/FadeSprite.h"
#include "Classes/Component/RectMenu.h"
#include "Classes/Dress/DressLayer.h"
#include "Classes/Rescue/RescueLayer.h"
#include "Classes/Rescue/RescueRoleLayer.h"
#include "Classes/Reward/ItemManager.h"
#include "Classes/Scene/GameController.h"
#include "Player.h"
#include "RoadTest.h"
#include "engine/scene/Node.h"

namespace e2e {
namespace {

class AllRewardsRoad : public RoadTest {};

// Left locked for the real plays: a dress piece and a beehive colour.
const std::vector<std::string> kLastTwo = {"Dress/weijin/15.png", "Work/color/13.png"};

bool rescueOneBee(GameDriver& game, Player& player, int bee)
{
    auto* house = dynamic_cast<RescueLayer*>(game.mainLayer());
    if (house == nullptr || !game.tap(house->getBee(bee))) {
        return false;
    }
    auto* patient = dynamic_cast<RescueRoleLayer*>(game.waitForNode("RescueRoleLayer", 2.0f));
    if (patient == nullptr) {
        return false;
    }
    game.wait(1.5f);
    return player.treat(patient->getTool(), patient->getOverlays());
}

TEST_F(AllRewardsRoad, EveryItemWonThenTheAwardCupFromThenOnAlsoAfterARestart)
{
    play([](GameDriver& game) {
        Player player(game);
        ASSERT_TRUE(player.reachHome());
        ItemManager* store = ItemManager::getInstance();
        for (const std::string& name : store->_getUnlockItems()) {
            if (name != kLastTwo[0] && name != kLastTwo[1]) {
                store->setItemUnlock(name);
            }
        }
        ASSERT_EQ(store->_getUnlockItems(), kLastTwo);
    });

    play([](GameDriver& game) {
        Player player(game);
        ItemManager* store = ItemManager::getInstance();
        ASSERT_EQ(store->_getUnlockItems(), kLastTwo) << "the store came back as it was left";
        ASSERT_TRUE(player.reachHome());
        ASSERT_TRUE(player.openMap());

        // The last two: a bee of the rescue house, then the boat.
        ASSERT_TRUE(player.enterPlace(Place::Rescue));
        ASSERT_TRUE(game.waitForScreen("RescueLayer"));
        game.wait(1.5f);
        ASSERT_TRUE(rescueOneBee(game, player, 4));
        std::string first = player.waitForBoard();
        EXPECT_TRUE(first == kLastTwo[0] || first == kLastTwo[1]) << first;
        EXPECT_EQ(store->_getUnlockItems().size(), 1u);

        ASSERT_TRUE(player.pressHomeButton());
        ASSERT_TRUE(player.waitForQuestion()) << "the bar's home button works over the board";
        ASSERT_TRUE(player.answer(true));
        ASSERT_TRUE(player.reachHome());
        ASSERT_TRUE(player.openMap());
        ASSERT_TRUE(player.enterPlace(Place::Boat));
        ASSERT_TRUE(player.waitForHopGame()) << game.screen();
        ASSERT_TRUE(player.winHopGame());
        std::string second = player.waitForBoard();
        EXPECT_NE(second, first);
        EXPECT_TRUE(second == kLastTwo[0] || second == kLastTwo[1]) << second;
        EXPECT_TRUE(store->_getUnlockItems().empty());
        for (const std::string& name : kLastTwo) {
            EXPECT_TRUE(GameDriver::stored(name)) << name;
        }

        // Nothing is left to win: every board from now on shows the cup and stores nothing.
        ASSERT_TRUE(player.leaveBoard(false));
        ASSERT_TRUE(player.waitForHopGame());
        ASSERT_TRUE(player.winHopGame());
        EXPECT_EQ(player.waitForBoard(), ItemManager::kAwardCupName);
        EXPECT_NE(game.findPicture(ItemManager::kAwardCupName), nullptr);
        EXPECT_FALSE(GameDriver::stored(ItemManager::kAwardCupName));
        // The cup belongs to no room: next leads to the dress room.
        ASSERT_TRUE(player.leaveBoard(true));
        ASSERT_TRUE(game.waitForScreen("DressLayer")) << game.screen();
        game.wait(1.5f);
        // Every piece of the strip shows in full colour.
        auto* room = dynamic_cast<DressLayer*>(game.mainLayer());
        ASSERT_NE(room, nullptr);
        for (engine::Node* piece : room->getItemMenu()->getChildren()) {
            EXPECT_EQ(piece->getOpacity(), 255) << "piece " << piece->getTag();
        }
    });

    play([](GameDriver& game) {
        Player player(game);
        EXPECT_TRUE(ItemManager::getInstance()->_getUnlockItems().empty());
        ASSERT_TRUE(player.walkInto(Place::Rescue, "RescueLayer")) << game.screen();
        game.wait(1.5f);
        ASSERT_TRUE(rescueOneBee(game, player, 1));
        EXPECT_EQ(player.waitForBoard(), ItemManager::kAwardCupName);
        EXPECT_TRUE(ItemManager::getInstance()->_getUnlockItems().empty());
    });
}

} // namespace
} // namespace e2e
