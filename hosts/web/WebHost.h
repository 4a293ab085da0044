// The browser host: a WebGL 1 context on the page's canvas, the main loop on animation frames,
// and the entries the page's script calls for touches, keys, lifecycle, resizes and context loss.
#pragma once

namespace hosts {

class WebHost {
public:
    // Makes the context and starts the loop; returns at once (the browser runs the loop).
    // false when no WebGL context could be made.
    static bool start();
};

} // namespace hosts
