// A virtual X display of a chosen size for the window tests, with or without a window manager,
// the game started on it, and what a user would do and see: X input, close requests, pixels.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct _XDisplay;

namespace desktoptest {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

class VirtualDesktop {
public:
    // False (with why) when Xvfb, xdotool or, for a window manager, openbox is missing.
    static bool available(bool windowManager, std::string& why);

    VirtualDesktop(int width, int height, bool windowManager);
    ~VirtualDesktop();
    VirtualDesktop(const VirtualDesktop&) = delete;
    VirtualDesktop& operator=(const VirtualDesktop&) = delete;

    bool ready() const { return m_display != nullptr; }

    // Starts build/mellivo with the arguments and a scratch store; false when no window comes.
    bool startGame(const std::vector<std::string>& arguments, const std::string& scratch);
    // Waits until the game's log holds the text after `from` (a position in the log); returns the
    // position after it, or npos when the time runs out.
    size_t waitForLog(const std::string& text, double seconds, size_t from = 0);
    std::string log() const;
    bool gameRunning();
    // The game's exit code once it ended within the time; -1 otherwise.
    int waitForExit(double seconds);

    unsigned long window() const { return m_window; }
    Geometry windowGeometry();
    // The window manager's frame around the window: left, right, top, bottom.
    std::vector<long> frameExtents();
    // Runs xdotool on this display; its exit code.
    int xdotool(const std::string& arguments);
    void click(int x, int y);
    void key(const std::string& name);
    // Asks the window manager to add states to the window (as its title bar's buttons do), e.g.
    // "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ".
    void requestState(const std::string& first, const std::string& second = "");
    // What a window manager sends when the close button is pressed.
    void requestClose();
    // The mean colour of a square of the window's pixels centred on (x, y).
    Rgb meanColour(int x, int y, int half = 4);
    // Every pixel of the window's top left width x height, rows from the top; empty when unreadable.
    std::vector<Rgb> pixels(int width, int height);
    // Waits until the window has this size (a window manager may take a moment).
    bool waitForSize(int width, int height, double seconds);
    // Waits until the window covers the whole display.
    bool waitToCoverDisplay(double seconds);

    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    pid_t spawn(const std::vector<std::string>& argv, const std::string& output);
    void stop(pid_t& pid);

    int m_width;
    int m_height;
    std::string m_name; // ":N"
    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
    pid_t m_server = -1;
    pid_t m_manager = -1;
    pid_t m_game = -1;
    int m_gameStatus = -1;
    std::string m_logPath;
};

} // namespace desktoptest
