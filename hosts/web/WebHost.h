// The browser host: a WebGL 1 context on the page's canvas, the main loop on animation frames,
// and the entries the page's script calls for touches, keys, lifecycle, resizes and context loss.
#pragma once

namespace hosts {

class WebHost {
public:
    // What a frame puts on the canvas.
    enum class Redraw {
        Changed, // a frame like the last one leaves the canvas alone; one that differs is drawn whole
        Whole,   // every frame drawn whole (for measuring)
        Kept,    // the canvas keeps its pixels (a copy a frame in the browser): only what differs is drawn
    };

    // Makes the context and starts the loop; returns at once (the browser runs the loop).
    // false when no WebGL context could be made.
    static bool start(Redraw redraw);

    // The frames the loop has run, and those that drew a new picture.
    struct FrameCounts {
        long run = 0;
        long drawn = 0;
    };
    static FrameCounts frameCounts();
};

} // namespace hosts
