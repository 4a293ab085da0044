/*
 * Starts an X server on a free display number, connects to it and runs the game there as a child
 * process whose output goes to a log file. The constructor brings up the server and, if asked, a
 * window manager; ready() has to be true before startGame, which finds the window that the input,
 * geometry and pixel methods then work on. Tests act through xdotool and X client messages, and
 * observe by polling the log, the window's geometry and its pixels. DISPLAY is set for the whole
 * process, so each child started later inherits the newest desktop's display.
 */
#include "VirtualDesktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace desktoptest {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The shell's own lookup answers, through its exit code. The name goes into the command line
// unquoted, so it has to be a plain program name.
bool haveProgram(const char* name)
{
    std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

void pause(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// The top-level window named "Mellivo" (a window manager puts its frame in between).
Window findWindow(Display* display, Window under)
{
    // Xlib allocates the name, so it is released with XFree before either way on.
    char* name = nullptr;
    if (XFetchName(display, under, &name) != 0 && name != nullptr) {
        bool match = std::string(name) == "Mellivo";
        XFree(name);
        if (match) {
            return under;
        }
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Zero means the window could not be queried, for instance because it closed since its parent
    // was listed; it then counts as not found.
    if (XQueryTree(display, under, &root, &parent, &children, &count) == 0) {
        return 0;
    }
    Window found = 0;
    // Depth first, and the first match ends the search at each level, so a window inside a
    // manager's frame is reached through the frame.
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        found = findWindow(display, children[i]);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// Xlib's default handler ends the process on a protocol error. Windows may vanish between being
// listed and being asked about, so errors are dropped here and callers look at what each call
// returned.
int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

// Names the first missing program and leaves why untouched when everything is there.
bool VirtualDesktop::available(bool windowManager, std::string& why)
{
    for (const char* program : {"Xvfb", "xdotool"}) {
        if (!haveProgram(program)) {
            why = std::string(program) + " is not installed";
            return false;
        }
    }
    if (windowManager && !haveProgram("openbox")) {
        why = "openbox is not installed";
        return false;
    }
    return true;
}

VirtualDesktop::VirtualDesktop(int width, int height, bool windowManager) : m_width(width), m_height(height)
{
    // The handler belongs to the process, not to one display, so it is in place before the
    // connection opens.
    XSetErrorHandler(ignoreErrors);
    int fds[2];
    if (pipe(fds) != 0) {
        return;
    }
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // With -displayfd the server picks a free number itself and writes it to the pipe, so desktops
    // running side by side do not clash. -noreset keeps it from resetting when its last client
    // leaves.
    std::vector<std::string> argv = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten",
                                     "tcp",  "-noreset"};
    std::vector<char*> args;
    // The pointers lead into argv's strings, which therefore have to stay unchanged until the
    // spawn is done.
    for (std::string& a : argv) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&m_server, "Xvfb", &actions, nullptr, args.data(), environ) != 0) {
        m_server = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up its write end; otherwise the read below would never see the end of the
    // pipe if the server died without writing.
    close(fds[1]);
    std::string number;
    char c = 0;
    // The number comes as text ended by a newline: "99\n" gives "99" and the display name ":99". A
    // server that failed to start skips the loop.
    while (m_server > 0 && read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        return;
    }
    m_name = ":" + number;
    // The manager, the game and the shell that runs xdotool find the display through this
    // variable.
    setenv("DISPLAY", m_name.c_str(), 1);
    m_display = XOpenDisplay(m_name.c_str());
    if (m_display == nullptr || !windowManager) {
        return;
    }
    m_manager = spawn({"openbox", "--sm-disable"}, "/dev/null");
    // The manager is up once it announces itself on the root window.
    Atom check = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False);
    // Polls for at most ten seconds; ready() depends on the connection alone, not on how this wait
    // ends.
    for (auto end = Clock::now() + std::chrono::seconds(10); Clock::now() < end; pause(0.05)) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(m_display, DefaultRootWindow(m_display), check, 0, 1, False, XA_WINDOW, &type, &format,
                           &items, &after, &data);
        if (data != nullptr) {
            XFree(data);
        }
        if (items > 0) {
            return;
        }
    }
}

// Clients go before the server they are connected to. stop does nothing for a pid of -1, so a
// desktop that was only partly set up is taken down the same way.
VirtualDesktop::~VirtualDesktop()
{
    stop(m_game);
    stop(m_manager);
    if (m_display != nullptr) {
        XCloseDisplay(m_display);
    }
    stop(m_server);
}

// Returns the child's pid, or -1 when it could not be started. The arguments are copied because
// posix_spawnp wants pointers to writable characters.
pid_t VirtualDesktop::spawn(const std::vector<std::string>& argv, const std::string& output)
{
    std::vector<std::string> copy = argv;
    std::vector<char*> args;
    for (std::string& a : copy) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Errors share the output's open file and its write position, so the two streams do not
    // overwrite each other in the log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The tests' own surfaceless EGL platform would keep the window from drawing.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        // Searching from position 0 backwards tests for a prefix, so a variable that merely
        // contains the text is kept.
        if (std::string(*e).rfind("EGL_PLATFORM=", 0) != 0) {
            env.emplace_back(*e);
        }
    }
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Asks politely first and waits up to about 5 seconds (100 times 0.05), then kills. The pid
// becomes -1 so that a second call cannot signal a process that has since been given the same
// number.
void VirtualDesktop::stop(pid_t& pid)
{
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i) {
        pause(0.05);
    }
    // If the loop already collected the child, this call returns -1 rather than 0, and no kill is
    // sent.
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    pid = -1;
}

// Deletes the whole scratch folder first, so nothing from an earlier run, its log included, can
// satisfy a wait.
bool VirtualDesktop::startGame(const std::vector<std::string>& arguments, const std::string& scratch)
{
    fs::remove_all(scratch);
    fs::create_directories(fs::path(scratch) / "data");
    m_logPath = (fs::path(scratch) / "log.txt").string();
    std::vector<std::string> argv = {MELLIVO_BINARY_DIR "/mellivo",
                                     "--assets",
                                     MELLIVO_BINARY_DIR "/assets",
                                     "--data-dir",
                                     scratch + "/data",
                                     "--storage-dir",
                                     scratch + "/data"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    m_game = spawn(argv, m_logPath);
    for (auto end = Clock::now() + std::chrono::seconds(20); Clock::now() < end && m_game > 0; pause(0.05)) {
        m_window = findWindow(m_display, DefaultRootWindow(m_display));
        // A window alone is not enough: the host must also have logged that it draws. Zero seconds
        // still reads the log once.
        if (m_window != 0 && waitForLog("DesktopHost: drawing", 0.0) != std::string::npos) {
            return true;
        }
        // A game that ended early fails at once instead of using up the 20 seconds.
        if (!gameRunning()) {
            return false;
        }
    }
    return false;
}

// Reads the whole file anew on each call; a file that cannot be opened gives an empty string.
std::string VirtualDesktop::log() const
{
    std::ifstream input(m_logPath);
    std::stringstream text;
    text << input.rdbuf();
    return text.str();
}

size_t VirtualDesktop::waitForLog(const std::string& text, double seconds, size_t from)
{
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    // Looks before it checks the time, so the text is searched for at least once. A match of 7
    // characters at position 100 returns 107, which can serve as the next `from`.
    do {
        std::string now = log();
        size_t at = from <= now.size() ? now.find(text, from) : std::string::npos;
        if (at != std::string::npos) {
            return at + text.size();
        }
        pause(0.05);
    } while (Clock::now() < end);
    return std::string::npos;
}

// Asking also collects the child once it has ended. The system hands out its status a single time,
// so it is kept in m_gameStatus for waitForExit.
bool VirtualDesktop::gameRunning()
{
    if (m_game <= 0) {
        return false;
    }
    int status = 0;
    if (waitpid(m_game, &status, WNOHANG) == m_game) {
        // A death by signal is told apart from an exit code as shells do it: signal 11 becomes
        // 139.
        m_gameStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        m_game = -1;
        return false;
    }
    return true;
}

// A game that has already been collected gives its stored status on the first turn.
int VirtualDesktop::waitForExit(double seconds)
{
    for (auto end = Clock::now() + std::chrono::duration<double>(seconds); Clock::now() < end; pause(0.05)) {
        if (!gameRunning()) {
            return m_gameStatus;
        }
    }
    return -1;
}

Geometry VirtualDesktop::windowGeometry()
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(m_display, m_window, &attributes) == 0) {
        return {};
    }
    int x = 0, y = 0;
    Window child = 0;
    // The attributes' own x and y are relative to the parent, which may be the manager's frame, so
    // the window's corner is translated to the root. Without an answer all four values are zero.
    XTranslateCoordinates(m_display, m_window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

// Stays at four zeros when the property is absent, so callers can do the same sums with and
// without a frame.
std::vector<long> VirtualDesktop::frameExtents()
{
    Atom extents = XInternAtom(m_display, "_NET_FRAME_EXTENTS", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> out(4, 0);
    if (XGetWindowProperty(m_display, m_window, extents, 0, 4, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        data != nullptr && items == 4) {
        // Xlib delivers 32-bit properties as an array of long, even where long has 64 bits.
        const long* values = reinterpret_cast<const long*>(data);
        out.assign(values, values + 4);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return out;
}

int VirtualDesktop::xdotool(const std::string& arguments)
{
    std::string command = "xdotool " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str());
}

// Coordinates count from the window's top left. Moving and clicking share one command, so the
// pointer is in place before the button goes down.
void VirtualDesktop::click(int x, int y)
{
    xdotool("mousemove --window " + std::to_string(m_window) + " " + std::to_string(x) + " " + std::to_string(y) +
            " click 1");
}

// Names are X key names, with modifiers joined by a plus, as in "alt+F4". Addressing the window
// makes this independent of the focus.
void VirtualDesktop::key(const std::string& name)
{
    xdotool("key --window " + std::to_string(m_window) + " " + name);
}

void VirtualDesktop::requestState(const std::string& first, const std::string& second)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = m_window;
    event.xclient.message_type = XInternAtom(m_display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1; // add
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(m_display, first.c_str(), False));
    event.xclient.data.l[2] = second.empty() ? 0 : static_cast<long>(XInternAtom(m_display, second.c_str(), False));
    event.xclient.data.l[3] = 1; // from an application
    // State requests go to the root window with these masks because that is where a window manager
    // listens; with none running, nothing acts on them.
    XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XFlush(m_display);
}

void VirtualDesktop::requestClose()
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = m_window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // An empty mask delivers the message to the client that created the window, unlike state
    // requests, which go to the root.
    XSendEvent(m_display, m_window, False, NoEventMask, &event);
    XFlush(m_display);
}

// The square has sides of 2 * half + 1 pixels, so the default half of 4 averages 9 x 9 = 81 of
// them. An unreadable square gives -1 in each channel.
Rgb VirtualDesktop::meanColour(int x, int y, int half)
{
    XImage* image = XGetImage(m_display, m_window, x - half, y - half, static_cast<unsigned>(2 * half + 1),
                              static_cast<unsigned>(2 * half + 1), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return {-1, -1, -1};
    }
    long r = 0, g = 0, b = 0, n = 0;
    for (int j = 0; j <= 2 * half; ++j) {
        for (int i = 0; i <= 2 * half; ++i) {
            // On this 24-bit screen a pixel is laid out as 0xRRGGBB.
            unsigned long pixel = XGetPixel(image, i, j);
            r += static_cast<long>((pixel >> 16) & 0xff);
            g += static_cast<long>((pixel >> 8) & 0xff);
            b += static_cast<long>(pixel & 0xff);
            ++n;
        }
    }
    XDestroyImage(image);
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

// One request fetches the whole area, so all pixels show the same moment. Pixel (x, y) ends up at
// index y * width + x.
std::vector<Rgb> VirtualDesktop::pixels(int width, int height)
{
    XImage* image = XGetImage(m_display, m_window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) {
        return {};
    }
    std::vector<Rgb> all;
    all.reserve(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            all.push_back({static_cast<int>((pixel >> 16) & 0xff), static_cast<int>((pixel >> 8) & 0xff),
                           static_cast<int>(pixel & 0xff)});
        }
    }
    XDestroyImage(image);
    return all;
}

bool VirtualDesktop::waitForSize(int width, int height, double seconds)
{
    for (auto end = Clock::now() + std::chrono::duration<double>(seconds); Clock::now() < end; pause(0.05)) {
        Geometry g = windowGeometry();
        if (g.width == width && g.height == height) {
            return true;
        }
    }
    return false;
}

// Position and size must both match exactly; a window of the right size that is shifted by a frame
// does not count.
bool VirtualDesktop::waitToCoverDisplay(double seconds)
{
    for (auto end = Clock::now() + std::chrono::duration<double>(seconds); Clock::now() < end; pause(0.05)) {
        Geometry g = windowGeometry();
        if (g.x == 0 && g.y == 0 && g.width == m_width && g.height == m_height) {
            return true;
        }
    }
    return false;
}

} // namespace desktoptest
