// The photo names' clock: the current time in milliseconds since 1970, in full 64 bits, so a
// name is positive, unique to its moment and sorts in time order.
#pragma once

#include <cstdint>

class Util {
public:
    static int64_t getCurrentTime();
};
