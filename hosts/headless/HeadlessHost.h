// The headless host: no window, an offscreen GLES2 surface, a fixed frame step, input from a
// script, screenshots to PNG. Exit codes: 0 ran through, 1 an expect failed, 2 a bad script,
// 3 no surface, 128 + the signal for a run stopped by SIGTERM or SIGINT.
#pragma once

#include "hosts/HostOptions.h"

namespace hosts {

class HeadlessHost {
public:
    static constexpr int kExitOk = 0;
    static constexpr int kExitExpectFailed = 1;
    static constexpr int kExitBadScript = 2;
    static constexpr int kExitNoSurface = 3;

    static int run(const HostOptions& options);
};

} // namespace hosts
