// The one place the program reads the wall clock, so tests can pin it.
// Frame time never comes from here: the host passes each frame's step.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

class Clock {
public:
    // Milliseconds since the Unix epoch.
    static int64_t wallMillis();
    // Seconds since the Unix epoch.
    static int64_t wallSeconds();
    // Replaces the wall clock (tests); an empty function restores the real one.
    static void setWallMillisSource(std::function<int64_t()> source);
};

} // namespace engine
