// Whether a GL context is current on this thread, whoever made it: EGL (Android, headless, the
// desktop window) or the windowing library's own GLX context on X11.
#pragma once

namespace engine {

class GLContext {
public:
    // GL calls are only safe while this is true; without a context pixels and names must wait.
    static bool isCurrent();
};

} // namespace engine
