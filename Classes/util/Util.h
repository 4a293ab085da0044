// The photo names' clock: the current time in milliseconds since 1970 as a 32-bit signed value
// (seconds × 1000 + microseconds / 1000), which wraps, so a name may begin with a minus sign.
#pragma once

class Util {
public:
    static long getCurrentTime();
    // The same wrap applied to a time in milliseconds.
    static long wrapMillis(long long millis);
};
