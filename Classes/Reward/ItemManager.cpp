/*
 * Keeps one boolean per reward item in the user defaults, with the item's picture path as its key,
 * and draws new rewards from those still locked. All names are generated from the category table,
 * so the same table drives setup, validation and the draw. Constructing the manager runs the
 * first-install setup, so that comes before any other instance call. Drawing an item does not
 * unlock it: the caller has to pass the name to setItemUnlock, or the same item can be drawn
 * again.
 */
#include "Classes/Reward/ItemManager.h"

#include <cstdlib>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/UserDefault.h"

namespace {

engine::UserDefault* store()
{
    return engine::UserDefault::getInstance();
}

} // namespace

ItemManager::ItemManager()
{
    doFirstInstallDataInit();
}

std::string ItemManager::itemName(const RewardCategory& category, int number)
{
    return std::string(category.folder) + std::to_string(number) + ".png";
}

// Compares with generated names instead of parsing the number, so only the exact spelling counts:
// "Dress/maozi/15.png" passes, while "Dress/maozi/16.png" and "Dress/maozi/01.png" do not. The
// folder test merely spares building names for categories that cannot match.
bool ItemManager::isRewardItemName(const std::string& name)
{
    for (const RewardCategory& category : kRewardCategories) {
        const std::string folder(category.folder);
        if (name.compare(0, folder.size(), folder) != 0) {
            continue;
        }
        for (int n = 1; n <= category.count; ++n) {
            if (name == itemName(category, n)) {
                return true;
            }
        }
    }
    return false;
}

// A matching folder is not enough; the number must be in range too, otherwise the name falls
// through to the dress room.
RewardPlace ItemManager::placeOf(const std::string& name)
{
    for (const RewardCategory& category : kRewardCategories) {
        const std::string folder(category.folder);
        if (name.compare(0, folder.size(), folder) == 0 && isRewardItemName(name)) {
            return category.place;
        }
    }
    return RewardPlace::DressRoom;
}

// The name is not checked against the table, so an unknown name simply reads as locked unless
// something is stored under that key.
bool ItemManager::isItemUnlocked(const std::string& name)
{
    return store()->getBoolForKey(name, false);
}

void ItemManager::setItemUnlock(const std::string& name)
{
    if (!isRewardItemName(name)) {
        // The award cup comes back once everything is owned; other names would touch unrelated keys.
        engine::log("ItemManager::setItemUnlock==>not a reward item, nothing stored: %s", name.c_str());
        return;
    }
    if (!store()->setBoolForKey(name, true)) {
        engine::log("ItemManager::setItemUnlock==>could not store %s", name.c_str());
    }
    store()->flush();
}

void ItemManager::doFirstInstallDataInit()
{
    bool done = false;
    // The lookup reports a failed read separately from the value. A plain read with a default, as
    // in isItemUnlocked, would make an unreadable store look like a fresh one.
    const engine::UserDefault::Lookup found = store()->lookupBool(kFirstInstallInitKey, done);
    if (found == engine::UserDefault::Lookup::Unreadable) {
        // Taking it for a first install would lock every reward already won.
        engine::log("ItemManager::doFirstInstallDataInit==>the store cannot be read; rewards show as read, "
                    "nothing is set up this time");
        return;
    }
    if (done) {
        store()->setBoolForKey(kFirstInstallInitKey, true);
        store()->flush();
        return;
    }
    // Every item locked and the init key, in one commit: a first launch waits for the disk once,
    // and a launch cut short leaves the store as it was, to be set up on the next one.
    engine::UserDefault::BoolValues values;
    int lCategoryIndex = 0;
    for (const RewardCategory& category : kRewardCategories) {
        for (int n = 1; n <= category.count; ++n) {
            std::string lItemKey = itemName(category, n);
            engine::log("lItemKey = %s, lCategoryIndex = %d", lItemKey.c_str(), lCategoryIndex);
            values.emplace_back(std::move(lItemKey), false);
        }
        ++lCategoryIndex;
    }
    // The mark travels in the same batch as the items, 116 values in all, so it can never be
    // stored ahead of the locks it vouches for.
    values.emplace_back(kFirstInstallInitKey, true);
    store()->setBoolsForKeys(values);
    store()->flush();
}

// Reads the store afresh on each call, so an item unlocked a moment ago is already out of the next
// draw.
std::vector<std::string> ItemManager::_getUnlockItems()
{
    std::vector<std::string> locked;
    for (const RewardCategory& category : kRewardCategories) {
        for (int n = 1; n <= category.count; ++n) {
            std::string name = itemName(category, n);
            if (!isItemUnlocked(name)) {
                locked.push_back(std::move(name));
            }
        }
    }
    return locked;
}

std::string ItemManager::getRandomLockedItem()
{
    std::vector<std::string> locked = _getUnlockItems();
    // This check must come before the draw, as a remainder by zero is undefined.
    if (locked.empty()) {
        return kAwardCupName;
    }
    // lrand48 gives no negative values, so the remainder is a valid index: a draw of 7 with 3
    // items left picks index 1, the second.
    const size_t index = static_cast<size_t>(lrand48()) % locked.size();
    std::string chosen = locked[index];
    _checkGameOverBoardNextScene(chosen);
    return chosen;
}

// Only logs; it neither stores the destination nor changes scene.
void ItemManager::_checkGameOverBoardNextScene(const std::string& name)
{
    engine::log("_checkGameOverBoardNextScene %s", name.c_str());
    if (placeOf(name) == RewardPlace::Workshop) {
        engine::log("_checkGameOverBoardNextScene");
    }
}
