/*
 * Scales or reduces lrand48() draws, which run from 0 to 2^31 - 1, into the range asked for.
 */
#include "Classes/util/RandomUtil.h"

#include <cstdlib>

double RandomUtil::unit()
{
    return static_cast<double>(lrand48()) / 2147483648.0;
}

int RandomUtil::below(int n)
{
    if (n <= 0) {
        return 0;
    }
    return static_cast<int>(lrand48() % n);
}

int RandomUtil::between(int low, int high)
{
    // Both ends count: between(3, 5) is 3 + below(3), so 3, 4 or 5.
    return high < low ? low : low + below(high - low + 1);
}
