/*
 * Answers from two sources: a flag in memory that lasts as long as the process, and a stored value
 * that isOn() reads only while the flag is clear.
 */
#include "Classes/util/IdleHintSwitch.h"

#include "engine/base/Log.h"
#include "engine/core/UserDefault.h"

namespace {

bool g_offForThisRun = false;

} // namespace

bool IdleHintSwitch::isOn()
{
    if (g_offForThisRun) {
        return false;
    }
    return engine::UserDefault::getInstance()->getBoolForKey(kStoreKey, true);
}

void IdleHintSwitch::setStoredOn(bool on)
{
    engine::UserDefault* defaults = engine::UserDefault::getInstance();
    // A failed set skips the flush; either failure is only logged, as the caller gets no result.
    if (!defaults->setBoolForKey(kStoreKey, on) || !defaults->flush()) {
        engine::log("IdleHintSwitch::setStoredOn==>the choice %d was not stored", on ? 1 : 0);
    }
}

void IdleHintSwitch::setOffForThisRun(bool off)
{
    g_offForThisRun = off;
}
