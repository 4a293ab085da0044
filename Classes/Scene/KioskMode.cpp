#include "Classes/Scene/KioskMode.h"

#include "Classes/Scene/ParentalGate.h"
#include "engine/base/Log.h"
#include "engine/core/UserDefault.h"

namespace {

bool s_on = false;

} // namespace

bool KioskMode::start(bool thisRun, std::optional<bool> keep)
{
    engine::UserDefault* store = engine::UserDefault::getInstance();
    if (keep.has_value()) {
        if (!store->setBoolForKey(kStoreKey, *keep)) {
            engine::log("KioskMode: the choice could not be stored; it holds for this run only");
        }
    }
    bool stored = keep.value_or(store->getBoolForKey(kStoreKey, false));
    s_on = thisRun || stored;
    if (!s_on) {
        engine::log("KioskMode: off%s", keep.has_value() ? " (stored)" : "");
    } else {
        engine::log("KioskMode: on (%s): fullscreen, and leaving asks the parental gate first",
                    thisRun ? "this run" : "stored");
    }
    return s_on;
}

bool KioskMode::isOn()
{
    return s_on;
}

void KioskMode::guardLeaving(std::function<void()> proceed)
{
    if (!proceed) {
        return;
    }
    if (!s_on) {
        proceed();
        return;
    }
    ParentalGate::ask(std::move(proceed));
}
