// What goes wrong on a real device, end to end: a photo from the middle of an activity, a photo
// that cannot be saved, and a store file that is damaged before the game starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Classes/Rescue/RescueLayer.h"
#include "Classes/Reward/ItemManager.h"
#include "Classes/Scene/ButtonsLayer.h"
#include "Classes/Scene/Dialog.h"
#include "Player.h"
#include "RoadTest.h"
#include "engine/scene/Label.h"
#include "engine/ui/MenuItemSprite.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// What a test puts into m_folder before play() is what the game finds when it starts, and what one
// play() leaves there is still present for the next.
class FailureRoad : public RoadTest {};

std::vector<std::string> photosIn(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code a missing folder gives an empty list instead of an exception. The order
    // of the names is whatever the file system returns, so callers should not rely on it.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".jpg") {
            names.push_back(entry.path().filename().string());
        }
    }
    return names;
}

// In the rescue house: the camera, then the message the player reads; OK closes it.
std::string takePhoto(GameDriver& game, Player& player)
{
    // gtest's ASSERT macros need a function that returns void, so the steps here use EXPECT. Where
    // going on would be pointless, a failure is added and an empty text returned, which matches
    // neither message. The player must already be at home.
    EXPECT_TRUE(player.openMap());
    EXPECT_TRUE(player.enterPlace(Place::Rescue));
    EXPECT_TRUE(game.waitForScreen("RescueLayer"));
    game.wait(1.5f);
    auto* bar = dynamic_cast<ButtonsLayer*>(game.find("ButtonsLayer"));
    if (bar == nullptr || !game.tap(bar->getCameraButton())) {
        ADD_FAILURE() << "no camera on " << game.screen();
        return "";
    }
    if (!player.waitForQuestion()) {
        ADD_FAILURE() << "no message after the photo";
        return "";
    }
    auto* message = dynamic_cast<Dialog*>(game.find("Dialog"));
    // The text has to be read before the answer, because OK closes the dialog it belongs to.
    std::string text = message->getContentLabel()->getString();
    EXPECT_TRUE(player.answer(true));
    EXPECT_EQ(game.find("Dialog"), nullptr);
    EXPECT_EQ(game.screen(), "RescueLayer");
    return text;
}

TEST_F(FailureRoad, PhotoFromAnActivityGoesToTheAlbumAndTheGameGoesOn)
{
    play([](GameDriver& game) {
        Player player(game);
        ASSERT_TRUE(player.reachHome());
        EXPECT_EQ(takePhoto(game, player), ButtonsLayer::kPhotoSavedText);
        std::vector<std::string> album = photosIn(game.storageDir() / "Mellivo");
        ASSERT_EQ(album.size(), 1u);
        EXPECT_EQ(photosIn(game.dataDir()).size(), 1u) << "and one in the game's own folder";
        // The size rules out an empty or barely begun file, which would still be listed under its
        // name.
        EXPECT_GT(fs::file_size(game.storageDir() / "Mellivo" / album[0]), 1000u);
        // The house still plays.
        auto* house = dynamic_cast<RescueLayer*>(game.mainLayer());
        ASSERT_TRUE(game.tap(house->getBee(0)));
        EXPECT_NE(game.waitForNode("RescueRoleLayer", 2.0f), nullptr);
    });
}

TEST_F(FailureRoad, PhotoThatCannotBeSavedSaysSoAndTheGameGoesOn)
{
    // Where the album should go there is a file: no folder can be made there.
    std::ofstream(m_folder / "storage") << "not a folder";
    // The stream above is a temporary, closed at the end of its statement, so the file is in place
    // before the driver is built. The driver's attempt to make a folder there fails into an error
    // code, and the game starts all the same.
    play([](GameDriver& game) {
        Player player(game);
        ASSERT_TRUE(player.reachHome());
        EXPECT_EQ(takePhoto(game, player), ButtonsLayer::kPhotoFailedText);
        auto* house = dynamic_cast<RescueLayer*>(game.mainLayer());
        ASSERT_NE(house, nullptr);
        ASSERT_TRUE(game.tap(house->getBee(0)));
        EXPECT_NE(game.waitForNode("RescueRoleLayer", 2.0f), nullptr);
    });
}

TEST_F(FailureRoad, DamagedStoreIsSetAsideAndAFreshOneKeepsNewRewards)
{
    // The driver would make this folder only at the start of the play, too late for the file that
    // has to lie in it beforehand.
    fs::create_directories(m_folder / "data");
    // One byte repeated 4096 times lacks the header that every SQLite database begins with, so the
    // file cannot be opened as one.
    std::ofstream(m_folder / "data" / "UserDefault.sqlite", std::ios::binary) << std::string(4096, '\x5a');
    // The reward is known only once the first play has won it, so its name travels to the second
    // play in a file beside the data folder.
    std::string rewardFile = (m_folder / "reward.txt").string();
    play([rewardFile](GameDriver& game) {
        Player player(game);
        ASSERT_TRUE(player.reachHome());
        // Every item still being locked shows that the game started on an empty store.
        EXPECT_EQ(ItemManager::getInstance()->_getUnlockItems().size(), size_t{ItemManager::kItemCount});
        bool setAside = false;
        for (const auto& entry : fs::directory_iterator(game.dataDir())) {
            // The flag keeps an earlier match, so the order in which the folder lists its files
            // does not matter.
            setAside = setAside || entry.path().filename().string().find(".damaged-") != std::string::npos;
        }
        EXPECT_TRUE(setAside) << "the damaged file is kept beside the fresh one";
        ASSERT_TRUE(player.openMap());
        ASSERT_TRUE(player.enterPlace(Place::Boat));
        ASSERT_TRUE(player.waitForHopGame());
        ASSERT_TRUE(player.winHopGame());
        std::string reward = player.waitForBoard();
        ASSERT_TRUE(ItemManager::isRewardItemName(reward));
        // Reached only when every ASSERT above has held. Otherwise no file is written, and the
        // name read back below is empty.
        std::ofstream(rewardFile) << reward;
    });
    std::string reward;
    std::ifstream(rewardFile) >> reward;
    play([reward](GameDriver& game) {
        EXPECT_TRUE(GameDriver::stored(reward)) << reward;
        // Exactly one item fewer is locked: the new reward was kept, and nothing else was unlocked
        // with it.
        EXPECT_EQ(ItemManager::getInstance()->_getUnlockItems().size(), size_t{ItemManager::kItemCount - 1});
    });
}

} // namespace
} // namespace e2e
