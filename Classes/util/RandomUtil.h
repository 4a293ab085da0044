// The game's draws from the one process-wide 48-bit generator, seeded at launch: a value in
// [0, 1), an integer in [0, n) or in [low, high], all taken the same way everywhere.
#pragma once

class RandomUtil {
public:
    RandomUtil() = delete;
    // A non-negative draw divided by 2^31, kept in double so that it never rounds up to 1.
    static double unit();
    // A draw modulo n; 0 when n is not positive.
    static int below(int n);
    // low plus a draw modulo the count of [low, high]; low when high < low.
    static int between(int low, int high);
};
