/*
 * Runs ItemManager against a database file: the first-launch write of each reward as locked, the
 * random draw among what is still locked, the unlock that takes an item out of the draw, and the
 * place a reward leads to. The fixture gives each test a fresh store, and launch() has to fill it
 * before a test reads or unlocks items. Expected lists come from allItems(), built from the same
 * category table. The manager, the store, the log ring and the lrand48 generator are shared by the
 * whole process, so tests mark the log before acting and reseed the generator where the draw
 * matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "Classes/Reward/ItemManager.h"
#include "Classes/Scene/GameController.h"
#include "engine/base/Log.h"
#include "engine/core/UserDefault.h"

namespace {

namespace fs = std::filesystem;

// Numbers run from 1 up to and including the category's count. The five Dress categories hold 75
// names together, then come 27 and 13, which makes 115; index 15 is therefore number 1 of the
// second category.
std::vector<std::string> allItems()
{
    std::vector<std::string> names;
    for (const RewardCategory& category : kRewardCategories) {
        for (int n = 1; n <= category.count; ++n) {
            names.push_back(ItemManager::itemName(category, n));
        }
    }
    return names;
}

class ItemManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running side by side out of each other's folder.
        // Tests within one process get the same path, so whatever an earlier one left is removed
        // before the store opens there.
        m_dir = fs::temp_directory_path() / ("mellivo-items-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        store()->resetForPath((m_dir / "UserDefault.sqlite").string());
        // A fixed seed makes a test's draws repeat from run to run.
        srand48(11);
    }

    void TearDown() override
    {
        // The store outlives the test, so it is pointed away from the database before the folder
        // that holds it is deleted.
        store()->resetForPath("");
        fs::remove_all(m_dir);
    }

    static engine::UserDefault* store() { return engine::UserDefault::getInstance(); }

    // A launch on the current store: the constructor's initialisation runs once per process, so
    // the test runs it again itself.
    static ItemManager* launch()
    {
        // The first call in a process may already fill the store through the constructor. The
        // explicit call then finds the init key and writes no item, so a first launch logs 115
        // writes either way.
        ItemManager* items = ItemManager::getInstance();
        items->doFirstInstallDataInit();
        return items;
    }

    // Unlocks every item but the given ones.
    static void unlockAllBut(ItemManager* items, const std::set<std::string>& keep)
    {
        // A misspelt name in keep matches nothing, and the item that was meant would be unlocked
        // with the rest.
        for (const std::string& name : allItems()) {
            if (keep.count(name) == 0) {
                items->setItemUnlock(name);
            }
        }
    }

    fs::path m_dir;
};

TEST_F(ItemManagerTest, TableHoldsTheItemsInScanOrder)
{
    std::vector<std::string> names = allItems();
    // Stops the test on a wrong size, because the fixed indexes below reach up to 101. Dress takes
    // 0 to 74, extras 75 to 101 and color 102 to 114.
    ASSERT_EQ(names.size(), static_cast<size_t>(ItemManager::kItemCount));
    EXPECT_EQ(names.front(), "Dress/chibang/1.png");
    EXPECT_EQ(names[15], "Dress/maozi/1.png");
    EXPECT_EQ(names[74], "Dress/weijin/15.png");
    EXPECT_EQ(names[75], "Work/extras/1.png");
    EXPECT_EQ(names[101], "Work/extras/27.png");
    EXPECT_EQ(names.back(), "Work/color/13.png");
    // A set drops duplicates, so equal sizes mean that no two items share a store key.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

TEST_F(ItemManagerTest, OnlyTheItemNamesAreRewardItems)
{
    // The upper limit depends on the category: 15 is the last number for maozi, 27 for extras and
    // 13 for color. Number 14 would be fine under Dress but is refused for color.
    const struct {
        const char* name;
        bool item;
    } cases[] = {
        {"Dress/chibang/1.png", true},
        {"Dress/shenti/15.png", true},
        {"Work/extras/27.png", true},
        {"Work/color/13.png", true},
        {"Dress/maozi/0.png", false},
        {"Dress/maozi/16.png", false},
        {"Work/color/14.png", false},
        {"Work/color/1.jpg", false},
        {"Fun/award_cup.png", false},
        {"sound", false},
        {"", false},
        {"Dress/maozi/", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ItemManager::isRewardItemName(c.name), c.item) << c.name;
    }
}

TEST_F(ItemManagerTest, FirstLaunchWritesEveryItemLockedAndALaterOneOnlyTheInitKey)
{
    size_t mark = engine::LogRing::mark();
    ItemManager* items = launch();

    EXPECT_TRUE(store()->getBoolForKey(ItemManager::kFirstInstallInitKey, false));
    for (const std::string& name : allItems()) {
        // A default of true tells a stored false from an absent key.
        EXPECT_FALSE(store()->getBoolForKey(name, true)) << name;
    }
    // One line is logged per item written. The category index counts from 0, so the seventh and
    // last category, Work/color, shows as 6.
    EXPECT_EQ(engine::LogRing::countSince(mark, "lItemKey = "), 115u);
    EXPECT_TRUE(engine::LogRing::containsSince(mark, "lItemKey = Dress/chibang/1.png, lCategoryIndex = 0"));
    EXPECT_TRUE(engine::LogRing::containsSince(mark, "lItemKey = Work/color/13.png, lCategoryIndex = 6"));

    items->setItemUnlock("Dress/qunzi/4.png");
    // A value of another kind would read as a default after any rewrite of the key.
    store()->setIntegerForKey("Work/extras/9.png", 7);
    // A new mark leaves out the 115 lines of the first launch, so a count of 0 speaks for the
    // second launch alone.
    mark = engine::LogRing::mark();
    launch();

    EXPECT_EQ(engine::LogRing::countSince(mark, "lItemKey = "), 0u);
    EXPECT_TRUE(items->isItemUnlocked("Dress/qunzi/4.png"));
    EXPECT_EQ(store()->getIntegerForKey("Work/extras/9.png", 0), 7);
    EXPECT_TRUE(store()->getBoolForKey(ItemManager::kFirstInstallInitKey, false));
}

TEST_F(ItemManagerTest, UnlockIsStoredAtOnceAndSurvivesReopening)
{
    ItemManager* items = launch();
    EXPECT_FALSE(items->isItemUnlocked("Work/color/2.png"));
    items->setItemUnlock("Work/color/2.png");
    EXPECT_TRUE(items->isItemUnlocked("Work/color/2.png"));

    // Opening the same path again makes the answer come from the file; an unlock held only in
    // memory would be lost here.
    store()->resetForPath((m_dir / "UserDefault.sqlite").string());
    EXPECT_TRUE(items->isItemUnlocked("Work/color/2.png"));
    EXPECT_FALSE(items->isItemUnlocked("Work/color/3.png"));
}

TEST_F(ItemManagerTest, LockedListFollowsTheTableAndShrinks)
{
    ItemManager* items = launch();
    // Despite its name, _getUnlockItems returns the items that are still locked, in table order.
    // The order matters because the draw uses its random number as an index into this list.
    EXPECT_EQ(items->_getUnlockItems(), allItems());

    items->setItemUnlock("Dress/chibang/1.png");
    items->setItemUnlock("Work/extras/5.png");
    std::vector<std::string> expected = allItems();
    std::erase(expected, "Dress/chibang/1.png");
    std::erase(expected, "Work/extras/5.png");
    EXPECT_EQ(items->_getUnlockItems(), expected);
}

TEST_F(ItemManagerTest, DrawIsTheGeneratorModuloTheLockedCount)
{
    ItemManager* items = launch();
    items->setItemUnlock("Dress/chibang/2.png");
    std::vector<std::string> locked = items->_getUnlockItems();

    for (long seed : {1L, 42L, 1766400000L}) {
        srand48(seed);
        // The same seed is set twice, once to work out the index and once for the method, so the
        // method has to use the first lrand48() value. With 114 items locked, a value of 230 gives
        // 230 % 114 = 2, which is Dress/chibang/4.png since number 2 has left the list.
        const size_t expected = static_cast<size_t>(lrand48()) % locked.size();
        srand48(seed);
        EXPECT_EQ(items->getRandomLockedItem(), locked[expected]) << "seed " << seed;
    }
}

TEST_F(ItemManagerTest, EveryItemComesUpOnceThenOnlyTheCup)
{
    ItemManager* items = launch();
    std::set<std::string> seen;
    for (int i = 0; i < ItemManager::kItemCount; ++i) {
        size_t mark = engine::LogRing::mark();
        std::string name = items->getRandomLockedItem();
        EXPECT_TRUE(ItemManager::isRewardItemName(name)) << name;
        EXPECT_TRUE(seen.insert(name).second) << name << " came up again after it was awarded";
        // Beehive rewards lead to the workshop, dress rewards to the dress room.
        const bool dress = name.rfind("Dress/", 0) == 0;
        EXPECT_EQ(ItemManager::placeOf(name), dress ? RewardPlace::DressRoom : RewardPlace::Workshop) << name;
        EXPECT_TRUE(engine::LogRing::containsSince(mark, "_checkGameOverBoardNextScene " + name));
        EXPECT_EQ(engine::LogRing::countSince(mark, "_checkGameOverBoardNextScene"), dress ? 1u : 2u) << name;
        // Drawing does not unlock anything by itself. Without this call an item could come up
        // again and the locked list would never run empty.
        items->setItemUnlock(name);
    }
    const std::vector<std::string> names = allItems();
    EXPECT_EQ(seen, std::set<std::string>(names.begin(), names.end()));

    // With nothing locked the draw falls back to the cup. The cup is no reward item, so unlocking
    // it is refused and each further draw gives it again.
    for (int i = 0; i < 3; ++i) {
        size_t mark = engine::LogRing::mark();
        std::string name = items->getRandomLockedItem();
        EXPECT_EQ(name, "Fun/award_cup.png");
        EXPECT_EQ(ItemManager::placeOf(name), RewardPlace::DressRoom);
        EXPECT_FALSE(engine::LogRing::containsSince(mark, "_checkGameOverBoardNextScene"));
        items->setItemUnlock(name);
    }
    EXPECT_FALSE(store()->getBoolForKey("Fun/award_cup.png", false));
    EXPECT_TRUE(items->_getUnlockItems().empty());
}

TEST_F(ItemManagerTest, LastLockedItemIsAlwaysTheReward)
{
    ItemManager* items = launch();
    unlockAllBut(items, {"Dress/weijin/7.png"});
    // The list stays at one entry across the draws, and any number modulo 1 is 0, so the seed
    // cannot change the result.
    for (long seed = 1; seed <= 20; ++seed) {
        srand48(seed);
        EXPECT_EQ(items->getRandomLockedItem(), "Dress/weijin/7.png");
    }
}

TEST_F(ItemManagerTest, UnlockingANameThatIsNoItemTouchesNothing)
{
    ItemManager* items = launch();
    // Stored as false and read back below with a default of true, so the check fails both when the
    // key is overwritten with true and when it is removed.
    store()->setBoolForKey("sound", false);
    size_t mark = engine::LogRing::mark();
    for (const char* name : {"sound", "Fun/award_cup.png", "", "Dress/maozi/16.png"}) {
        items->setItemUnlock(name);
    }
    EXPECT_FALSE(store()->getBoolForKey("sound", true));
    EXPECT_EQ(engine::LogRing::countSince(mark, "ItemManager::setItemUnlock==>not a reward item"), 4u);
    EXPECT_EQ(items->_getUnlockItems().size(), 115u);
}

TEST_F(ItemManagerTest, TheNextButtonLeadsToTheRewardsCategorysPlace)
{
    const struct {
        const char* name;
        RewardPlace place;
    } cases[] = {
        {"Dress/maozi/3.png", RewardPlace::DressRoom},
        {"Dress/chibang/15.png", RewardPlace::DressRoom},
        {"Work/color/1.png", RewardPlace::Workshop},
        {"Work/extras/27.png", RewardPlace::Workshop},
        {"Fun/award_cup.png", RewardPlace::DressRoom},
        // No reward item: the dress room, however much the name looks like one.
        {"Work/color/14.png", RewardPlace::DressRoom},
        {"Fun/Workbench.png", RewardPlace::DressRoom},
        {"work/color/1.png", RewardPlace::DressRoom},
        {"", RewardPlace::DressRoom},
    };
    ItemManager* items = ItemManager::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ItemManager::placeOf(c.name), c.place);
        size_t mark = engine::LogRing::mark();
        items->_checkGameOverBoardNextScene(c.name);
        // Counts every line logged since the mark, so an extra message of any kind from this call
        // would fail the test too.
        EXPECT_EQ(engine::LogRing::linesSince(mark).size(), c.place == RewardPlace::Workshop ? 2u : 1u);
    }
}

} // namespace
