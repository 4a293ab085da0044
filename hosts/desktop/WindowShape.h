// The desktop window's size when none is asked for: the largest 4:3 window that fits the
// display's usable area, never below the smallest size the game is laid out for.
#pragma once

namespace hosts {

struct WindowSize {
    int width = 0;
    int height = 0;
};

class WindowShape {
public:
    WindowShape() = delete;

    static constexpr int kMinWidth = 640;
    static constexpr int kMinHeight = 480;

    // usable: the display's area left by panels and docks; borders: what the window manager
    // adds around the window on each axis (0 without one).
    static WindowSize defaultSize(int usableWidth, int usableHeight, int borderWidth = 0, int borderHeight = 0);
};

} // namespace hosts
