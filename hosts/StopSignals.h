// How the desktop and headless hosts hear the signals of the world outside: SIGXFSZ is ignored,
// so a write past a file-size limit fails (EFBIG) and is handled as a full disk, not a kill.
#pragma once

namespace hosts {

class StopSignals {
public:
    // Once, before anything writes a file or starts SDL.
    static void install();
};

} // namespace hosts
