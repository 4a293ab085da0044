/*
 * Gives the engine's wall clock time in milliseconds.
 */
#include "Classes/util/Util.h"

#include "engine/base/Clock.h"

int64_t Util::getCurrentTime()
{
    return engine::Clock::wallMillis();
}
