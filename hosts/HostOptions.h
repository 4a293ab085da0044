// The options of the mellivo executable, shared by the desktop and the headless host.
// parse() checks every option; anything unknown or malformed is a usage error.
#pragma once

#include <string>

namespace hosts {

struct HostOptions {
    bool headless = false;
    int width = 1024;
    int height = 768;
    bool sizeGiven = false; // --size: else a window takes the display's largest 4:3 size
    bool fullscreen = false;
    // --kiosk: this run; --kiosk=on|off: stored for every run from now on.
    enum class Kiosk { Unsaid, ThisRun, On, Off };
    Kiosk kiosk = Kiosk::Unsaid;
    bool bench = false; // headless: the first frame's moment and the peak memory; a window: frame counts
    double dt = 1.0 / 60.0;
    long frames = -1;       // -1: not given
    std::string script;     // empty: no script
    std::string assets;     // empty: the default asset folder
    std::string dataDir;    // empty: the default writable directory
    std::string storageDir; // empty: the platform's default
    bool hints = true;      // --hints=off: no idle hints this run, whatever the store says
    // --redraw=changed: each frame drawn only where it differs from the last; whole: every frame
    // drawn whole. Unsaid: changed in a window whose back buffer is kept, whole headless.
    enum class Redraw { Unsaid, Changed, Whole };
    Redraw redraw = Redraw::Unsaid;

    enum class Result { Run, Help, Version, Error };
    // Fills options from the command line. On Error, error says what was wrong.
    static Result parse(int argc, const char* const* argv, HostOptions& options, std::string& error);
    static const char* usage();
};

} // namespace hosts
