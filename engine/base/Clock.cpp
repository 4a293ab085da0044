/*
 * Reads the system clock unless a replacement function is installed; seconds are derived from the
 * milliseconds, so one replacement pins both.
 */
#include "engine/base/Clock.h"

#include <chrono>

namespace engine {
namespace {

std::function<int64_t()>& source()
{
    static std::function<int64_t()> s;
    return s;
}

} // namespace

int64_t Clock::wallMillis()
{
    if (source()) {
        return source()();
    }
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

int64_t Clock::wallSeconds()
{
    // Integer division drops the fraction: 1999 ms gives 1.
    return wallMillis() / 1000;
}

void Clock::setWallMillisSource(std::function<int64_t()> s)
{
    source() = std::move(s);
}

} // namespace engine
