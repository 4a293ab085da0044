#include "hosts/desktop/DesktopHost.h"

#include <EGL/egl.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/host/HostEntries.h"
#include "hosts/StopSignals.h"
#include "hosts/desktop/FramePacer.h"
#include "hosts/desktop/TouchIdMap.h"
#include "hosts/desktop/WindowIcon.h"
#include "hosts/desktop/WindowShape.h"
#include "hosts/headless/HeadlessHost.h"

namespace hosts {
namespace {

// The mouse is one more finger, with a device id no touch device uses.
constexpr int64_t kMouseFinger = INT64_MIN;
// How long a window manager may take to frame the window or make it fullscreen (a busy one too).
constexpr Uint32 kSettleMilliseconds = 1000;
// After a stall (a debugger, a slow disk) the game moves on by at most this much.
constexpr double kLongestStep = 0.25;

enum class Phase { Began, Moved, Ended, Cancelled };

using TouchEntry = void (*)(int, const int*, const float*, const float*);

constexpr TouchEntry kTouchEntries[] = {
    &engine::HostEntries::touchesBegan,
    &engine::HostEntries::touchesMoved,
    &engine::HostEntries::touchesEnded,
    &engine::HostEntries::touchesCancelled,
};

class Window {
public:
    explicit Window(const HostOptions& options) : m_options(options) {}
    ~Window();

    bool open();
    int loop();

private:
    void handle(const SDL_Event& event);
    void handleWindowEvent(const SDL_WindowEvent& event);
    void handleKey(const SDL_KeyboardEvent& event);
    void handleMouse(const SDL_Event& event);
    void handleFinger(const SDL_TouchFingerEvent& event);
    void touch(Phase phase, int64_t finger, float x, float y);
    void cancelAllTouches();
    void goBackground();
    void goForeground();
    void mouseToPixels(int wx, int wy, float& px, float& py) const;
    // Window shape: the size to open with, fullscreen on and off, the drawable followed.
    WindowSize openingSize() const;
    void fitOnDisplay();
    void setFullscreen(bool on);
    void holdFullscreen();
    void followDrawableSize();
    void drawableSize(int& width, int& height) const;
    void askToLeave();
    // --bench: the frames run and shown so far, once a second.
    void reportFrames(double now);
    bool chooseFrameReuse();

    const HostOptions& m_options;
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    TouchIdMap m_ids;
    std::unique_ptr<FramePacer> m_pacer;
    struct Down {
        int64_t finger;
        float x, y;
    };
    std::vector<Down> m_down;
    bool m_background = false;
    bool m_quit = false;
    bool m_resetClock = true;
    bool m_fullscreen = false;
    bool m_coveredByHand = false; // fullscreen without a window manager: borderless, display-sized
    Uint32 m_fullscreenAt = 0;
    WindowSize m_windowed; // the size to go back to from fullscreen
    bool m_fitPending = false;
    Uint32 m_openedAt = 0;
    int m_drawableWidth = 0;
    int m_drawableHeight = 0;
    long m_framesRun = 0;
    long m_framesShown = 0;
    double m_reportedAt = 0.0;
};

Window::~Window()
{
    if (m_context != nullptr) {
        SDL_GL_DeleteContext(m_context);
    }
    if (m_window != nullptr) {
        SDL_DestroyWindow(m_window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool Window::open()
{
    // The engine asks EGL whether a GL context is current, so the context must come from EGL
    // on X11 too (Wayland and Android use EGL anyway).
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        engine::log("DesktopHost: cannot start SDL video: %s", SDL_GetError());
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // 2-D drawing goes in painter's order and never needs a depth buffer.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    // Nothing draws with a stencil either.
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    // A close request goes to the game first (it may guard the way out), never straight to quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");

    WindowSize size = openingSize();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
    m_window =
        SDL_CreateWindow("Mellivo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height, flags);
    if (m_window == nullptr) {
        engine::log("DesktopHost: cannot open a %dx%d window: %s", size.width, size.height, SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(m_window, WindowShape::kMinWidth, WindowShape::kMinHeight);
    WindowIcon::apply(m_window, engine::FileUtils::getInstance()->getAssetRoot());
    m_openedAt = SDL_GetTicks();
    m_fitPending = !m_options.sizeGiven;
    if (m_options.fullscreen) {
        setFullscreen(true);
    }
    m_context = SDL_GL_CreateContext(m_window);
    if (m_context == nullptr) {
        engine::log("DesktopHost: cannot create an OpenGL ES 2 context: %s", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(m_window, m_context);
    if (SDL_GL_SetSwapInterval(1) != 0) {
        engine::log("DesktopHost: no vsync (%s); frames are paced by a timer", SDL_GetError());
    }
    // Whether the swap then really waits is for the pacer to find out.
    SDL_DisplayMode mode{};
    const bool known = SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(m_window)), &mode) == 0;
    m_pacer = std::make_unique<FramePacer>(known ? mode.refresh_rate : 0);
    if (m_options.redraw == HostOptions::Redraw::Whole) {
        engine::log("DesktopHost: every frame is drawn whole");
    } else if (chooseFrameReuse()) {
        engine::log("DesktopHost: the back buffer is kept through a swap; frames draw only what changed");
    } else {
        engine::log("DesktopHost: the back buffer is not kept through a swap; frames that change are drawn whole");
    }
    return true;
}

// A back buffer that keeps the last frame through the swap lets a frame draw only what changed;
// without one, a frame like the last is still not drawn or swapped. Asked again whenever the
// surface may have been made anew.
bool Window::chooseFrameReuse()
{
    if (m_options.redraw == HostOptions::Redraw::Whole) {
        engine::HostEntries::setFrameReuse(engine::FrameReuse::None);
        return false;
    }
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    EGLint behaviour = 0;
    const bool kept = display != EGL_NO_DISPLAY && surface != EGL_NO_SURFACE &&
                      eglSurfaceAttrib(display, surface, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED) == EGL_TRUE &&
                      eglQuerySurface(display, surface, EGL_SWAP_BEHAVIOR, &behaviour) == EGL_TRUE &&
                      behaviour == EGL_BUFFER_PRESERVED;
    engine::HostEntries::setFrameReuse(kept ? engine::FrameReuse::Kept : engine::FrameReuse::Shown);
    return kept;
}

int Window::loop()
{
    drawableSize(m_drawableWidth, m_drawableHeight);
    engine::log("DesktopHost: drawing %d x %d pixels%s", m_drawableWidth, m_drawableHeight,
                m_fullscreen ? ", fullscreen" : "");
    engine::HostEntries::surfaceCreated(m_drawableWidth, m_drawableHeight);

    const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    const auto seconds = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    Uint64 last = SDL_GetPerformanceCounter();
    while (!m_quit) {
        SDL_Event event;
        if (m_background) {
            // No frames in the background, as on a phone: wait for the window to come back.
            if (SDL_WaitEventTimeout(&event, 100) != 0) {
                handle(event);
            }
        }
        while (SDL_PollEvent(&event) != 0) {
            handle(event);
        }
        if (engine::Director::getInstance()->isEnded() || StopSignals::pending() != 0) {
            m_quit = true;
        }
        if (m_quit || m_background) {
            continue;
        }
        followDrawableSize();
        Uint64 now = SDL_GetPerformanceCounter();
        double dt = m_resetClock ? m_pacer->interval() : static_cast<double>(now - last) / ticksPerSecond;
        if (m_resetClock) {
            m_pacer->restart();
        }
        m_resetClock = false;
        last = now;
        m_pacer->frameBegins(seconds());
        const bool changed = engine::HostEntries::frame(static_cast<float>(std::min(dt, kLongestStep)));
        ++m_framesRun;
        // A frame like the last one leaves the window showing what it shows.
        if (changed) {
            SDL_GL_SwapWindow(m_window);
            ++m_framesShown;
        }
        reportFrames(seconds());
        const double pause = changed ? m_pacer->sleepAfterSwap(seconds()) : m_pacer->sleepWithoutSwap(seconds());
        if (pause > 0.0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(pause));
        }
    }
    const int signal = StopSignals::pending();
    return signal != 0 ? StopSignals::exitCode(signal) : 0;
}

void Window::reportFrames(double now)
{
    if (!m_options.bench || now - m_reportedAt < 1.0) {
        return;
    }
    m_reportedAt = now;
    std::printf("bench: frames %ld run, %ld shown at %.3f s\n", m_framesRun, m_framesShown, now);
    std::fflush(stdout);
}

void Window::handle(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        // Only a signal or the session ending: window closes come as window events.
        m_quit = true;
        break;
    case SDL_WINDOWEVENT:
        handleWindowEvent(event.window);
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        goBackground();
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        goForeground();
        break;
    case SDL_KEYDOWN:
        handleKey(event.key);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
        handleMouse(event);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        handleFinger(event.tfinger);
        break;
    default:
        break;
    }
}

void Window::handleWindowEvent(const SDL_WindowEvent& event)
{
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        askToLeave();
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        engine::HostEntries::redrawWhole();
        followDrawableSize();
        break;
    // Uncovered or shown again, the window's pixels may be gone: the next frame puts all of them back.
    case SDL_WINDOWEVENT_EXPOSED:
        engine::HostEntries::redrawWhole();
        break;
    // Without a window manager a window is only ever unmapped, never minimised.
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_FOCUS_LOST:
        goBackground();
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        goForeground();
        break;
    default:
        break;
    }
}

void Window::handleKey(const SDL_KeyboardEvent& event)
{
    if (event.repeat != 0 || m_background) {
        return;
    }
    SDL_Scancode code = event.keysym.scancode;
    if (code == SDL_SCANCODE_ESCAPE || code == SDL_SCANCODE_AC_BACK) {
        engine::HostEntries::backKey();
        return;
    }
    if (code == SDL_SCANCODE_F11) {
        if (!m_fullscreen) {
            setFullscreen(true);
            return;
        }
        // Out of fullscreen is a way out of the game too: the game may guard it.
        engine::HostEntries::leaveRequested([this] { setFullscreen(false); });
        return;
    }
    // Without a window manager Alt+F4 reaches the program as a key; it asks what a close asks.
    if (code == SDL_SCANCODE_F4 && (event.keysym.mod & KMOD_ALT) != 0) {
        askToLeave();
    }
}

void Window::askToLeave()
{
    engine::HostEntries::leaveRequested([this] { m_quit = true; });
}

WindowSize Window::openingSize() const
{
    if (m_options.sizeGiven) {
        return {m_options.width, m_options.height};
    }
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        engine::log("DesktopHost: the display's size is unknown (%s); opening at 1024 x 768", SDL_GetError());
        return {1024, 768};
    }
    return WindowShape::defaultSize(usable.w, usable.h);
}

// A window manager's frame is only known once the window is mapped and framed: until then, and
// for a moment after, the window shrinks so that it fits with its frame.
void Window::fitOnDisplay()
{
    if (!m_fitPending) {
        return;
    }
    if (SDL_GetTicks() - m_openedAt > kSettleMilliseconds || m_fullscreen) {
        m_fitPending = false;
        return;
    }
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_Rect usable{0, 0, 0, 0};
    int display = std::max(SDL_GetWindowDisplayIndex(m_window), 0);
    if (SDL_GetWindowBordersSize(m_window, &top, &left, &bottom, &right) != 0 ||
        SDL_GetDisplayUsableBounds(display, &usable) != 0 || top + left + bottom + right == 0) {
        return;
    }
    m_fitPending = false;
    WindowSize size = WindowShape::defaultSize(usable.w, usable.h, left + right, top + bottom);
    int width = 0, height = 0;
    SDL_GetWindowSize(m_window, &width, &height);
    if (size.width < width) {
        SDL_SetWindowSize(m_window, size.width, size.height);
        SDL_SetWindowPosition(m_window, usable.x + left + (usable.w - left - right - size.width) / 2,
                              usable.y + top + (usable.h - top - bottom - size.height) / 2);
    }
}

void Window::setFullscreen(bool on)
{
    if (on == m_fullscreen) {
        return;
    }
    if (on) {
        SDL_GetWindowSize(m_window, &m_windowed.width, &m_windowed.height);
    }
    if (!on && m_coveredByHand) {
        m_coveredByHand = false;
        m_fullscreen = false;
        SDL_SetWindowBordered(m_window, SDL_TRUE);
        SDL_SetWindowSize(m_window, m_windowed.width, m_windowed.height);
        SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        engine::log("DesktopHost: fullscreen off");
        return;
    }
    if (SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        engine::log("DesktopHost: cannot %s fullscreen: %s", on ? "go" : "leave", SDL_GetError());
        return;
    }
    m_fullscreen = on;
    m_fullscreenAt = SDL_GetTicks();
    engine::log("DesktopHost: fullscreen %s", on ? "on" : "off");
}

// Without a window manager nobody acts on the fullscreen request: then the window covers the
// display by hand, borderless, as a fullscreen window would.
void Window::holdFullscreen()
{
    if (!m_fullscreen || m_coveredByHand) {
        return;
    }
    SDL_Rect bounds{0, 0, 0, 0};
    int display = std::max(SDL_GetWindowDisplayIndex(m_window), 0);
    if (SDL_GetDisplayBounds(display, &bounds) != 0) {
        return;
    }
    int width = 0, height = 0;
    drawableSize(width, height);
    if ((width == bounds.w && height == bounds.h) || SDL_GetTicks() - m_fullscreenAt < kSettleMilliseconds) {
        return;
    }
    engine::log("DesktopHost: no window manager made the window fullscreen; it covers the display itself");
    SDL_SetWindowFullscreen(m_window, 0);
    SDL_SetWindowBordered(m_window, SDL_FALSE);
    SDL_SetWindowPosition(m_window, bounds.x, bounds.y);
    SDL_SetWindowSize(m_window, bounds.w, bounds.h);
    m_coveredByHand = true;
}

// The GL surface's own size: SDL reports the display's size for a fullscreen window even when no
// window manager made the window that large.
void Window::drawableSize(int& width, int& height) const
{
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    EGLint w = 0, h = 0;
    if (display != EGL_NO_DISPLAY && surface != EGL_NO_SURFACE && eglQuerySurface(display, surface, EGL_WIDTH, &w) &&
        eglQuerySurface(display, surface, EGL_HEIGHT, &h) && w > 0 && h > 0) {
        width = w;
        height = h;
        return;
    }
    SDL_GL_GetDrawableSize(m_window, &width, &height);
}

// The drawable is what the game lays out for; it is read back every frame, as a window manager
// may settle the size after any event that announced it.
void Window::followDrawableSize()
{
    fitOnDisplay();
    holdFullscreen();
    int width = 0, height = 0;
    drawableSize(width, height);
    if (width <= 0 || height <= 0 || (width == m_drawableWidth && height == m_drawableHeight)) {
        return;
    }
    m_drawableWidth = width;
    m_drawableHeight = height;
    chooseFrameReuse();
    engine::HostEntries::redrawWhole();
    cancelAllTouches();
    engine::log("DesktopHost: drawing %d x %d pixels%s", width, height, m_fullscreen ? ", fullscreen" : "");
    engine::HostEntries::surfaceResized(width, height);
}

void Window::mouseToPixels(int wx, int wy, float& px, float& py) const
{
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(m_window, &ww, &wh);
    SDL_GL_GetDrawableSize(m_window, &dw, &dh);
    px = static_cast<float>(wx) * static_cast<float>(dw) / static_cast<float>(std::max(ww, 1));
    py = static_cast<float>(wy) * static_cast<float>(dh) / static_cast<float>(std::max(wh, 1));
}

void Window::handleMouse(const SDL_Event& event)
{
    // A finger also arrives as a made-up mouse; it is handled as the finger it is.
    Uint32 which = event.type == SDL_MOUSEMOTION ? event.motion.which : event.button.which;
    if (which == SDL_TOUCH_MOUSEID || m_background) {
        return;
    }
    float x = 0, y = 0;
    if (event.type == SDL_MOUSEMOTION) {
        if ((event.motion.state & SDL_BUTTON_LMASK) != 0) {
            mouseToPixels(event.motion.x, event.motion.y, x, y);
            touch(Phase::Moved, kMouseFinger, x, y);
        }
        return;
    }
    if (event.button.button != SDL_BUTTON_LEFT) {
        return;
    }
    mouseToPixels(event.button.x, event.button.y, x, y);
    touch(event.type == SDL_MOUSEBUTTONDOWN ? Phase::Began : Phase::Ended, kMouseFinger, x, y);
}

void Window::handleFinger(const SDL_TouchFingerEvent& event)
{
    if (m_background) {
        return;
    }
    int dw = 1, dh = 1;
    SDL_GL_GetDrawableSize(m_window, &dw, &dh);
    float x = event.x * static_cast<float>(dw);
    float y = event.y * static_cast<float>(dh);
    // Finger ids are per device; the device goes into the high bits so two devices never mix.
    int64_t finger = (static_cast<int64_t>(event.touchId) << 32) ^ static_cast<int64_t>(event.fingerId);
    Phase phase = event.type == SDL_FINGERDOWN ? Phase::Began
                  : event.type == SDL_FINGERUP ? Phase::Ended
                                               : Phase::Moved;
    touch(phase, finger, x, y);
}

void Window::touch(Phase phase, int64_t finger, float x, float y)
{
    int id = -1;
    if (phase == Phase::Began) {
        if (m_ids.find(finger) >= 0) {
            return; // already down: a repeated press is not a second touch
        }
        id = m_ids.press(finger);
        m_down.push_back({finger, x, y});
    } else if (phase == Phase::Moved) {
        id = m_ids.find(finger);
    } else {
        id = m_ids.release(finger);
        m_down.erase(
            std::remove_if(m_down.begin(), m_down.end(), [finger](const Down& d) { return d.finger == finger; }),
            m_down.end());
    }
    if (id < 0) {
        return; // a move or release of a touch that never began here
    }
    for (Down& down : m_down) {
        if (down.finger == finger) {
            down.x = x;
            down.y = y;
        }
    }
    kTouchEntries[static_cast<int>(phase)](1, &id, &x, &y);
}

void Window::cancelAllTouches()
{
    std::vector<Down> down = m_down;
    for (const Down& d : down) {
        touch(Phase::Cancelled, d.finger, d.x, d.y);
    }
}

void Window::goBackground()
{
    if (m_background) {
        return;
    }
    cancelAllTouches();
    m_background = true;
    engine::log("DesktopHost: the window is away; the game goes to the background");
    engine::HostEntries::enterBackground();
}

void Window::goForeground()
{
    if (!m_background) {
        return;
    }
    m_background = false;
    m_resetClock = true;
    engine::HostEntries::redrawWhole();
    engine::log("DesktopHost: the window is back; the game comes to the foreground");
    engine::HostEntries::enterForeground();
}

} // namespace

int DesktopHost::run(const HostOptions& options)
{
    Window window(options);
    if (!window.open()) {
        return HeadlessHost::kExitNoSurface;
    }
    const int code = window.loop();
    engine::HostEntries::shutDown();
    return code;
}

} // namespace hosts
