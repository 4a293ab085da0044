// How the desktop and headless hosts hear the signals of the world outside: SIGTERM and SIGINT
// become a stop the main loop reads each frame; SIGXFSZ is ignored, so a write past a file-size
// limit fails (EFBIG) and is handled as a full disk, not a kill.
#pragma once

namespace hosts {

class StopSignals {
public:
    // Once, before anything writes a file or starts SDL: SDL is told to leave both stop signals
    // to us. A second stop signal while the first is handled ends the program at once.
    static void install();
    // The signal that asked the program to stop, or 0.
    static int pending();
    // The exit status of a run stopped by the signal, as a shell shows a process that signal ended.
    static int exitCode(int signal) { return 128 + signal; }
};

} // namespace hosts
