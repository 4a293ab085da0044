#include "hosts/HostOptions.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace hosts {
namespace {

constexpr int kMaxSide = 16384;

bool parseSize(const std::string& text, int& width, int& height)
{
    size_t x = text.find('x');
    if (x == std::string::npos) {
        return false;
    }
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto first = std::from_chars(begin, begin + x, width);
    auto second = std::from_chars(begin + x + 1, end, height);
    return first.ec == std::errc() && first.ptr == begin + x && second.ec == std::errc() && second.ptr == end &&
           width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
}

bool parseSeconds(const std::string& text, double& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && std::isfinite(value) && value > 0 && value <= 1.0;
}

bool parseCount(const std::string& text, long& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value >= 0;
}

bool parseKiosk(const std::string& arg, HostOptions::Kiosk& kiosk)
{
    if (arg == "--kiosk") {
        kiosk = HostOptions::Kiosk::ThisRun;
        return true;
    }
    std::string value = arg.substr(std::strlen("--kiosk="));
    if (value == "on" || value == "off") {
        kiosk = value == "on" ? HostOptions::Kiosk::On : HostOptions::Kiosk::Off;
        return true;
    }
    return false;
}

// The options that take a value; each row stores it where it belongs.
struct ValueOption {
    const char* name;
    bool (*apply)(const std::string& value, HostOptions& options);
};

constexpr ValueOption kValueOptions[] = {
    {"--size", [](const std::string& v, HostOptions& o) { return o.sizeGiven = parseSize(v, o.width, o.height); }},
    {"--dt", [](const std::string& v, HostOptions& o) { return parseSeconds(v, o.dt); }},
    {"--frames", [](const std::string& v, HostOptions& o) { return parseCount(v, o.frames); }},
    {"--script",
     [](const std::string& v, HostOptions& o) {
         o.script = v;
         return !v.empty();
     }},
    {"--assets",
     [](const std::string& v, HostOptions& o) {
         o.assets = v;
         return !v.empty();
     }},
    {"--data-dir",
     [](const std::string& v, HostOptions& o) {
         o.dataDir = v;
         return !v.empty();
     }},
    {"--storage-dir",
     [](const std::string& v, HostOptions& o) {
         o.storageDir = v;
         return !v.empty();
     }},
    {"--hints",
     [](const std::string& v, HostOptions& o) {
         o.hints = v == "on";
         return v == "on" || v == "off";
     }},
    {"--redraw",
     [](const std::string& v, HostOptions& o) {
         o.redraw = v == "changed" ? HostOptions::Redraw::Changed : HostOptions::Redraw::Whole;
         return v == "changed" || v == "whole";
     }},
};

struct FlagOption {
    const char* name;
    bool HostOptions::*field;
};

constexpr FlagOption kFlagOptions[] = {
    {"--headless", &HostOptions::headless},
    {"--fullscreen", &HostOptions::fullscreen},
    {"--bench", &HostOptions::bench},
};

} // namespace

HostOptions::Result HostOptions::parse(int argc, const char* const* argv, HostOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            return Result::Help;
        }
        if (arg == "--version") {
            return Result::Version;
        }
        if (arg == "--kiosk" || arg.rfind("--kiosk=", 0) == 0) {
            if (!parseKiosk(arg, options.kiosk)) {
                error = "bad value for --kiosk: \"" + arg.substr(8) + "\" (on or off)";
                return Result::Error;
            }
            continue;
        }
        std::string name = arg;
        std::string value;
        bool inlineValue = false;
        size_t equals = arg.find('=');
        if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            inlineValue = true;
        }
        bool known = false;
        for (const FlagOption& flag : kFlagOptions) {
            if (name == flag.name && !inlineValue) {
                options.*flag.field = true;
                known = true;
            }
        }
        for (const ValueOption& option : kValueOptions) {
            if (name != option.name) {
                continue;
            }
            known = true;
            if (!inlineValue) {
                if (i + 1 >= argc) {
                    error = name + " needs a value";
                    return Result::Error;
                }
                value = argv[++i];
            }
            if (!option.apply(value, options)) {
                error = "bad value for " + name + ": \"" + value + "\"";
                return Result::Error;
            }
        }
        if (!known) {
            error = "unknown option \"" + arg + "\"";
            return Result::Error;
        }
    }
    if (!options.headless && (!options.script.empty() || options.frames >= 0)) {
        error = "--script and --frames need --headless";
        return Result::Error;
    }
    if (options.headless && options.script.empty() && options.frames < 0) {
        error = "--headless needs --script FILE or --frames N";
        return Result::Error;
    }
    if (options.headless && options.kiosk == Kiosk::ThisRun) {
        error = "--kiosk needs a window; it cannot go with --headless (--kiosk=on|off only stores the choice)";
        return Result::Error;
    }
    if (options.headless && options.fullscreen) {
        error = "--fullscreen needs a window; it cannot go with --headless";
        return Result::Error;
    }
    return Result::Run;
}

const char* HostOptions::usage()
{
    return "usage: mellivo [options]\n"
           "  --size WxH          window or surface in pixels (default: a window of the largest 4:3 size\n"
           "                      the display has room for; headless 1024x768)\n"
           "  --fullscreen        fill the screen (desktop only; F11 goes in and out)\n"
           "  --kiosk             kiosk mode for this run: fullscreen, and leaving the game (the quit\n"
           "                      question's YES, closing the window, Alt+F4, F11 out of fullscreen)\n"
           "                      first asks a question only a grown-up can answer\n"
           "  --kiosk=on|off      kiosk mode from now on, or never again (kept in the store)\n"
           "  --assets DIR        the asset pack (default: assets/ beside the executable, else ./assets)\n"
           "  --data-dir DIR      the writable directory (stored settings, photos)\n"
           "  --storage-dir DIR   the external storage directory (the photo album goes below it)\n"
           "  --hints=on|off      the idle hints this run (default: the stored choice, on when never set)\n"
           "  --redraw=changed|whole  each frame drawn only where it differs from the last (a window's\n"
           "                      default where the back buffer is kept), or every frame whole (headless)\n"
           "  --headless          no window: an offscreen surface driven by a script\n"
           "  --script FILE       the script to run (headless)\n"
           "  --dt SECONDS        the fixed frame step (headless, default 1/60)\n"
           "  --frames N          frames to run (headless; after the script when there is one)\n"
           "  --bench             print when the first frame is done and the peak memory at the end\n"
           "                      (headless); in a window, the frames drawn and shown so far, each second\n"
           "  --version           the program's version\n"
           "  --help              this text\n"
           "Escape is the back key. Exit codes: 0 done, 1 a headless expect failed, 2 a bad option or\n"
           "script line, 3 no window, surface or GL context could be made.\n";
}

} // namespace hosts
