/*
 * Writes an owned flag for every reward item except the named one.
 */
#include "support/RewardTestSupport.h"

#include "Classes/Reward/ItemManager.h"
#include "engine/core/UserDefault.h"

namespace rewardtest {

void leaveLocked(const std::string& name)
{
    // Called only for the set-up it does, which must come before the writes below.
    ItemManager::getInstance();
    engine::UserDefault* store = engine::UserDefault::getInstance();
    for (const RewardCategory& category : kRewardCategories) {
        for (int n = 1; n <= category.count; ++n) {
            const std::string item = ItemManager::itemName(category, n);
            // A name that matches no item leaves everything unlocked.
            store->setBoolForKey(item, item != name);
        }
    }
    store->flush();
}

} // namespace rewardtest
