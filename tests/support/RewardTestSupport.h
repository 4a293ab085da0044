// Reward store set-ups for the activity tests: every reward item owned but one, so that the
// next board is known to show that one.
#pragma once

#include <string>

namespace rewardtest {

// Every reward item unlocked but the one given (after the store's first-install set-up, which
// would otherwise lock everything again).
void leaveLocked(const std::string& name);

} // namespace rewardtest
