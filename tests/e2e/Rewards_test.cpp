// Rewards end to end: the boat's hopping games won and left through the board's two buttons, a
// locked dress piece won through a hopping game and then worn, and a restart that keeps them.
#include <gtest/gtest.h>

#include <string>

#include "Classes/Component/RectMenu.h"
#include "Classes/Dress/DressLayer.h"
#include "Classes/Dress/DressModel.h"
#include "Classes/Fun/HopGameLayer.h"
#include "Classes/Reward/ItemManager.h"
#include "Classes/util/SoundUtil.h"
#include "Player.h"
#include "RoadTest.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Node.h"
#include "engine/ui/MenuItem.h"

namespace e2e {
namespace {

// Adds nothing to the fixture, but its name starts the folder name of these tests, which keeps
// their stores apart from those of other suites.
class RewardRoad : public RoadTest {};

bool isDressItem(const std::string& name)
{
    // Searching backwards from position 0 can match only at the very start: "Dress/a.png" passes,
    // "Work/Dress/a.png" doesn't.
    return name.rfind("Dress/", 0) == 0;
}

// Where the board's next button leads for a reward.
const char* nextScreenFor(const std::string& reward)
{
    return isDressItem(reward) ? "DressLayer" : "WorkLayer";
}

// From home to whichever hopping game the boat picks.
bool boardTheBoat(GameDriver& game, Player& player)
{
    // Expects a settled home screen, so reachHome has to come first.
    if (!player.openMap() || !player.enterPlace(Place::Boat)) {
        return false;
    }
    return player.waitForHopGame();
}

// Wins the game on screen and checks the board's reward is now stored.
std::string winAndCheckReward(GameDriver& game, Player& player)
{
    // These are EXPECT checks because ASSERT needs a function that returns void, and this one
    // hands back the reward. A failure is still recorded, and the road goes on.
    EXPECT_TRUE(player.winHopGame()) << "hops: " << dynamic_cast<HopGameLayer*>(game.mainLayer())->getHopCount();
    std::string reward = player.waitForBoard();
    EXPECT_TRUE(ItemManager::isRewardItemName(reward)) << reward;
    // The reward's name is at once its key in the store and its picture's file, so one string
    // serves the three checks. waitForBoard has already waited for the picture to come out.
    EXPECT_TRUE(GameDriver::stored(reward)) << reward;
    EXPECT_NE(game.findPicture(reward), nullptr) << "the board shows " << reward;
    return reward;
}

TEST_F(RewardRoad, BoatGameWonPlayedAgainWonAgainThenNextLeadsOn)
{
    // A failed ASSERT inside the road returns from this lambda only; play then finds the failure
    // in the child process and passes it on by the exit code.
    play([](GameDriver& game) {
        Player player(game);
        ASSERT_TRUE(player.reachHome());
        ASSERT_TRUE(boardTheBoat(game, player)) << game.screen();
        // The boat chooses by chance, so the game's name is kept to check that play again brings
        // back the same one.
        const std::string kind = game.screen();
        std::string first = winAndCheckReward(game, player);
        ASSERT_FALSE(first.empty());

        // Play again: the same game from its start, and a second reward, another one.
        ASSERT_TRUE(player.leaveBoard(false));
        ASSERT_TRUE(game.waitForScreen(kind));
        // The layer is fetched again, since play again starts the game over; a count of 0 shows
        // that no hops were carried along.
        auto* again = dynamic_cast<HopGameLayer*>(game.mainLayer());
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->getHopCount(), 0);
        std::string second = winAndCheckReward(game, player);
        // The first reward is already in the store, so the second win must give something else and
        // leave the first one stored.
        EXPECT_NE(second, first);
        EXPECT_TRUE(GameDriver::stored(first));

        ASSERT_TRUE(player.leaveBoard(true));
        EXPECT_TRUE(game.waitForScreen(nextScreenFor(second))) << second << " led to " << game.screen();
    });
}

TEST_F(RewardRoad, BothHoppingGamesAreWonFromTheMapAndStartOverOnPlayAgain)
{
    // The boat tosses a coin between the two games: runs with the next seeds until both came.
    bool seen[2] = {false, false};
    // Eight seeds at most. If they gave land, land, river, the loop would stop after the third
    // run.
    for (long seed = kSeed; seed < kSeed + 8 && !(seen[0] && seen[1]); ++seed) {
        // The road runs in a forked child, whose memory is lost when it ends: setting seen[] in
        // there would not reach this process. The game's name comes back through a file instead.
        std::string path = (m_folder / "kind.txt").string();
        play(
            [path](GameDriver& game) {
                Player player(game);
                ASSERT_TRUE(player.reachHome());
                ASSERT_TRUE(boardTheBoat(game, player)) << game.screen();
                // Written before the game is played, so the name is known even when a later check
                // fails.
                FILE* out = std::fopen(path.c_str(), "w");
                std::fputs(game.screen().c_str(), out);
                // The close is needed: the child leaves through _exit, which doesn't write out
                // buffered files.
                std::fclose(out);
                winAndCheckReward(game, player);
                // Play again: the same game from its first stone.
                const std::string kind = game.screen();
                ASSERT_TRUE(player.leaveBoard(false));
                ASSERT_TRUE(game.waitForScreen(kind));
                EXPECT_EQ(dynamic_cast<HopGameLayer*>(game.mainLayer())->getHopCount(), 0);
                EXPECT_EQ(game.find("GameOverBoard"), nullptr);
            },
            seed);
        char kind[64] = {};
        FILE* in = std::fopen(path.c_str(), "r");
        ASSERT_NE(in, nullptr);
        ASSERT_NE(std::fgets(kind, sizeof kind, in), nullptr);
        std::fclose(in);
        // Index 1 is the river game, index 0 the other one.
        seen[std::string(kind) == "RiverGameLayer" ? 1 : 0] = true;
    }
    EXPECT_TRUE(seen[0]) << "the land game never came";
    EXPECT_TRUE(seen[1]) << "the river game never came";
}

TEST_F(RewardRoad, BackgroundOrNoInTheMiddleOfAHopLosesNothing)
{
    play([](GameDriver& game) {
        Player player(game);
        ASSERT_TRUE(player.reachHome());
        ASSERT_TRUE(boardTheBoat(game, player)) << game.screen();
        auto* hopping = dynamic_cast<HopGameLayer*>(game.mainLayer());
        ASSERT_NE(hopping, nullptr);
        // The grid reports game over until the bee has made its entry, and stones tapped before
        // that don't count.
        for (float waited = 0; waited < 5.0f && hopping->getGrid()->isGameOver(); waited += GameDriver::kFrameStep) {
            game.frames(1);
        }
        ASSERT_TRUE(player.hop());
        ASSERT_TRUE(player.hop());
        ASSERT_EQ(hopping->getHopCount(), 2);
        // The third hop is in the air when the game goes away.
        const std::string safe = game.screen() == "LandGameLayer" ? "Fun/shuzhuang_1.png" : "Fun/heye_1.png";
        engine::Node* bee = game.find("MainRole");
        engine::Node* next = nullptr;
        for (engine::Node* stone : game.findPictures(safe)) {
            float x = GameDriver::centreOf(stone).x;
            // The nearest safe stone right of the bee, picked as hopOnto does it. player.hop()
            // won't do here, because it waits until the hop is over.
            if (x > GameDriver::centreOf(bee).x + 20.0f && (next == nullptr || x < GameDriver::centreOf(next).x)) {
                next = stone;
            }
        }
        ASSERT_NE(next, nullptr);
        game.tap(next);
        // Enough to start the hop but not to finish it, so the trip to the background cuts it in
        // the middle.
        game.frames(3);
        player.visitBackground();
        // Longer than the 0.75 s of a whole hop, so the interrupted one has landed before the
        // count is read.
        game.wait(1.0f);
        EXPECT_EQ(hopping->getHopCount(), 3);
        EXPECT_FALSE(hopping->getGrid()->isGameOver()) << "the bee landed and the game goes on";
        ASSERT_TRUE(player.pressHomeButton());
        ASSERT_TRUE(player.waitForQuestion());
        ASSERT_TRUE(player.answer(false));
        EXPECT_EQ(game.mainLayer(), hopping);
        EXPECT_EQ(hopping->getHopCount(), 3) << "NO keeps the hops made";
        // winHopGame goes by the layer's own count, so it carries on from the third hop to the
        // win.
        winAndCheckReward(game, player);
    });
}

// The top piece of the dress room's strip that is still locked; null when none shows.
engine::MenuItem* lockedPieceOnStrip(GameDriver& game, DressLayer* room, std::string& key)
{
    for (engine::Node* node : game.findAll("MenuItemSprite")) {
        auto* item = dynamic_cast<engine::MenuItem*>(node);
        if (item == nullptr || item->getParent() != static_cast<engine::Node*>(room->getItemMenu())) {
            continue;
        }
        // A button's tag means something only together with the part being shown; the two give the
        // piece's name, which is also its key in the store.
        std::string name = DressModel::getDressItemName(room->getCurrentPart(), item->getTag());
        engine::Vec2 at = GameDriver::centreOf(item);
        // Not stored and dimmed must agree, or the piece isn't taken as locked. It must be on
        // screen too, since the caller taps it. The key is written only when a piece is found.
        if (!GameDriver::stored(name) && GameDriver::onScreen(at) && item->getOpacity() == DressLayer::kLockedOpacity) {
            key = name;
            return item;
        }
    }
    return nullptr;
}

// The same picture can also hang on the strip, so finding it isn't enough: the walk up the parents
// must reach the figure.
bool figureWears(GameDriver& game, DressLayer* room, const std::string& key)
{
    for (engine::Node* node : game.findPictures(key)) {
        for (engine::Node* up = node; up != nullptr; up = up->getParent()) {
            if (up == static_cast<engine::Node*>(room->getFigure())) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(RewardRoad, LockedDressPieceIsWonInAHoppingGameThenWornAndKeptAfterARestart)
{
    // Carries the piece's name out of the first run's process, for the second run to look for.
    std::string keyFile = (m_folder / "piece.txt").string();
    play([keyFile](GameDriver& game) {
        Player player(game);
        ASSERT_TRUE(player.walkInto(Place::Dress, "DressLayer")) << game.screen();
        game.wait(1.5f);
        auto* room = dynamic_cast<DressLayer*>(game.mainLayer());
        std::string key;
        engine::MenuItem* piece = lockedPieceOnStrip(game, room, key);
        ASSERT_NE(piece, nullptr);
        ASSERT_TRUE(game.tap(piece));
        ASSERT_TRUE(player.waitForHopGame()) << game.screen();

        ASSERT_TRUE(player.winHopGame());
        // The board must give the very piece that was tapped, not just any reward.
        EXPECT_EQ(player.waitForBoard(), key);
        EXPECT_TRUE(game.logged("RequestKey1 = " + key));
        EXPECT_TRUE(GameDriver::stored(key));
        ASSERT_TRUE(player.leaveBoard(true));
        ASSERT_TRUE(game.waitForScreen("DressLayer"));
        game.wait(1.5f);

        // The piece shows in full colour now and goes on the bee with a tap.
        room = dynamic_cast<DressLayer*>(game.mainLayer());
        // The dress room was left and entered again, so the button is looked up anew by name and
        // the earlier pointer isn't used.
        engine::MenuItem* won = nullptr;
        for (engine::Node* node : game.findAll("MenuItemSprite")) {
            if (node->getParent() == static_cast<engine::Node*>(room->getItemMenu()) &&
                DressModel::getDressItemName(room->getCurrentPart(), node->getTag()) == key) {
                won = dynamic_cast<engine::MenuItem*>(node);
            }
        }
        ASSERT_NE(won, nullptr);
        EXPECT_EQ(won->getOpacity(), 255);
        // Checked before the tap as well, so that wearing it afterwards can only come from the
        // tap.
        EXPECT_FALSE(figureWears(game, room, key));
        ASSERT_TRUE(game.tap(won));
        game.wait(0.3f);
        EXPECT_TRUE(figureWears(game, room, key));
        EXPECT_EQ(game.screen(), "DressLayer");

        // Sound off on the way out, to see it kept too.
        ASSERT_TRUE(player.pressHomeButton());
        ASSERT_TRUE(player.waitForQuestion());
        ASSERT_TRUE(player.answer(true));
        ASSERT_TRUE(player.reachHome());
        ASSERT_TRUE(SoundUtil::getInstance()->isSoundOn());
        // The button shows this picture while the sound is on, so finding it is part of the check.
        ASSERT_TRUE(game.tap(game.findPicture("UI/music_on.png")));
        EXPECT_FALSE(SoundUtil::getInstance()->isSoundOn());
        // Written as the last step: if an ASSERT ended the road earlier, the file is missing and
        // the test stops before the second run.
        FILE* out = std::fopen(keyFile.c_str(), "w");
        std::fputs(key.c_str(), out);
        std::fclose(out);
    });

    // Room for a name of up to 127 characters; it was written without a line end, so nothing has
    // to be cut off.
    char key[128] = {};
    FILE* in = std::fopen(keyFile.c_str(), "r");
    ASSERT_NE(in, nullptr);
    ASSERT_NE(std::fgets(key, sizeof key, in), nullptr);
    std::fclose(in);
    const std::string piece = key;

    // The program again, on the same store: the piece is still won and the music stays off.
    play([piece](GameDriver& game) {
        Player player(game);
        // Asked before home is reached: the stored setting must already hold during the splash, or
        // the music would start there.
        EXPECT_FALSE(SoundUtil::getInstance()->isSoundOn());
        EXPECT_FALSE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());
        ASSERT_TRUE(player.reachHome());
        EXPECT_FALSE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());
        EXPECT_TRUE(GameDriver::stored(piece));
        EXPECT_TRUE(ItemManager::getInstance()->isItemUnlocked(piece));
        // One piece has been won on this store, and the list is one short of the full count: it
        // holds the items still to be won, whereas isItemUnlocked speaks of those already won.
        EXPECT_EQ(ItemManager::getInstance()->_getUnlockItems().size(), size_t{ItemManager::kItemCount - 1});
        ASSERT_TRUE(player.openMap());
        ASSERT_TRUE(player.enterPlace(Place::Dress));
        ASSERT_TRUE(game.waitForScreen("DressLayer"));
        game.wait(1.5f);
        auto* room = dynamic_cast<DressLayer*>(game.mainLayer());
        for (engine::Node* node : game.findAll("MenuItemSprite")) {
            if (node->getParent() == static_cast<engine::Node*>(room->getItemMenu()) &&
                DressModel::getDressItemName(room->getCurrentPart(), node->getTag()) == piece) {
                EXPECT_EQ(node->getOpacity(), 255);
                // A piece still locked would lead to a hopping game, so staying in the dress room
                // shows that the tap dressed the bee.
                ASSERT_TRUE(game.tap(node));
                game.wait(0.3f);
                EXPECT_EQ(game.screen(), "DressLayer");
                EXPECT_TRUE(figureWears(game, room, piece));
            }
        }
        // The buzz of the dress room stays silent too, until sound is switched on at home.
        EXPECT_TRUE(Player::loopsPlaying().empty());
        ASSERT_TRUE(player.pressHomeButton());
        ASSERT_TRUE(player.waitForQuestion());
        ASSERT_TRUE(player.answer(true));
        ASSERT_TRUE(player.reachHome());
        // With the sound off the button carries the other picture. The tap must start the music at
        // once, without a change of screen.
        ASSERT_TRUE(game.tap(game.findPicture("UI/music_off.png")));
        EXPECT_TRUE(SoundUtil::getInstance()->isSoundOn());
        EXPECT_TRUE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());
        EXPECT_TRUE(GameDriver::stored("sound"));
    });
}

} // namespace
} // namespace e2e
