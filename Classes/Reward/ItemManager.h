// The store of the 115 reward items: which dress and beehive items the player owns. Each item's
// name is its picture path and its user-defaults key; items only ever go from locked to unlocked.
#pragma once

#include <string>
#include <vector>

#include "Classes/util/SingleTon.h"

// Where a reward can be used, and so where the reward board's next button leads.
enum class RewardPlace { DressRoom, Workshop };

// One folder of reward items, numbered from 1: "Dress/maozi/" with count 15 holds
// "Dress/maozi/1.png" to "Dress/maozi/15.png".
struct RewardCategory {
    const char* folder;
    int count;
    RewardPlace place;
};

// Every scan of the items goes through this table in this order.
inline constexpr RewardCategory kRewardCategories[] = {
    {"Dress/chibang/", 15, RewardPlace::DressRoom}, // wings
    {"Dress/maozi/", 15, RewardPlace::DressRoom},   // hats
    {"Dress/qunzi/", 15, RewardPlace::DressRoom},   // skirts
    {"Dress/shenti/", 15, RewardPlace::DressRoom},  // bodies
    {"Dress/weijin/", 15, RewardPlace::DressRoom},  // scarves
    {"Work/extras/", 27, RewardPlace::Workshop},    // beehive decorations
    {"Work/color/", 13, RewardPlace::Workshop},     // beehive colours
};

class ItemManager : public SingleTon<ItemManager> {
public:
    static constexpr const char* kFirstInstallInitKey = "kItemManagerFirstInstallInitKey";
    // The reward once every item is unlocked.
    static constexpr const char* kAwardCupName = "Fun/award_cup.png";
    static constexpr int kItemCount = 115;

    // The name of item number (from 1) of a category: folder, number, ".png".
    static std::string itemName(const RewardCategory& category, int number);
    // True for the names of the 115 items and nothing else.
    static bool isRewardItemName(const std::string& name);
    // The category's place of a reward item; the award cup and any other name: the dress room.
    static RewardPlace placeOf(const std::string& name);

    // The stored flag; false when absent.
    bool isItemUnlocked(const std::string& name);
    // Stores the item as unlocked and flushes at once. Only the 115 item names are stored: the
    // award cup and any other name are logged and change nothing.
    void setItemUnlock(const std::string& name);
    // Writes every item as locked unless that was done on an earlier run; then marks it done.
    // A store that cannot be read (held by another process past the wait) is left as it is.
    void doFirstInstallDataInit();
    // The items still locked, in category order and by number.
    std::vector<std::string> _getUnlockItems();
    // A locked item drawn from the process-wide generator, or the award cup when none is left.
    // Logs where the board's next button will lead.
    std::string getRandomLockedItem();
    // Logs the item and, for a beehive item, that the next button leads to the workshop.
    void _checkGameOverBoardNextScene(const std::string& name);

private:
    friend class SingleTon<ItemManager>;
    ItemManager();
};
