// libFuzzer target: see FuzzEntries::particlePlist.
#include <cstdlib>

#include "fuzz/FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::FuzzEntries::particlePlist(data, size)) {
        std::abort();
    }
    return 0;
}
