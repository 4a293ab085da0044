// The game's read-only probes for headless scripts and tools: the screen last entered, the
// switch and pause counts, and the rows of the hopping grid's active column.
#pragma once

class GameProbes {
public:
    // Publishes every probe on the engine's probe table; safe to call again.
    static void publish();
};
