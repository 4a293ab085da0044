// The desktop host: an SDL2 window of any size with an OpenGL ES 2 context; mouse and fingers as
// touches, Escape as back, F11 fullscreen, minimising or losing focus as the background.
#pragma once

#include "hosts/HostOptions.h"

namespace hosts {

class DesktopHost {
public:
    // Opens the window, runs until it is closed; returns the process exit code (3, as headless,
    // when no window or GL context can be made).
    static int run(const HostOptions& options);
};

} // namespace hosts
