// The desktop host: an SDL2 window with an OpenGL ES 2 context, the mouse and fingers as
// touches, Escape and the back key as back, minimising or losing focus as the background.
#pragma once

#include "hosts/HostOptions.h"

namespace hosts {

class DesktopHost {
public:
    // Opens the window, runs until it is closed; returns the process exit code.
    static int run(const HostOptions& options);
};

} // namespace hosts
