#include "Classes/util/Util.h"

#include "engine/base/Clock.h"

#include <cstdint>

long Util::getCurrentTime()
{
    return wrapMillis(engine::Clock::wallMillis());
}

long Util::wrapMillis(long long millis)
{
    // Kept to 32 bits like the device's long: the low 32 bits, read as signed.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(millis)));
}
