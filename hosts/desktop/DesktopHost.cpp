#include "hosts/desktop/DesktopHost.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/host/HostEntries.h"
#include "hosts/StopSignals.h"
#include "hosts/desktop/FramePacer.h"
#include "hosts/desktop/TouchIdMap.h"

namespace hosts {
namespace {

// The mouse is one more finger, with a device id no touch device uses.
constexpr int64_t kMouseFinger = INT64_MIN;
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
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (m_options.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    m_window = SDL_CreateWindow("Mellivo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, m_options.width,
                                m_options.height, flags);
    if (m_window == nullptr) {
        engine::log("DesktopHost: cannot open a %dx%d window: %s", m_options.width, m_options.height, SDL_GetError());
        return false;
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
    return true;
}

int Window::loop()
{
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    engine::HostEntries::surfaceCreated(width, height);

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
        Uint64 now = SDL_GetPerformanceCounter();
        double dt = m_resetClock ? m_pacer->interval() : static_cast<double>(now - last) / ticksPerSecond;
        if (m_resetClock) {
            m_pacer->restart();
        }
        m_resetClock = false;
        last = now;
        m_pacer->frameBegins(seconds());
        engine::HostEntries::frame(static_cast<float>(std::min(dt, kLongestStep)));
        SDL_GL_SwapWindow(m_window);
        if (const double pause = m_pacer->sleepAfterSwap(seconds()); pause > 0.0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(pause));
        }
    }
    const int signal = StopSignals::pending();
    return signal != 0 ? StopSignals::exitCode(signal) : 0;
}

void Window::handle(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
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
        m_quit = true;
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
    }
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
    Phase phase = event.type == SDL_FINGERDOWN ? Phase::Began : event.type == SDL_FINGERUP ? Phase::Ended : Phase::Moved;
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
        m_down.erase(std::remove_if(m_down.begin(), m_down.end(), [finger](const Down& d) { return d.finger == finger; }),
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
    engine::log("DesktopHost: the window is back; the game comes to the foreground");
    engine::HostEntries::enterForeground();
}

} // namespace

int DesktopHost::run(const HostOptions& options)
{
    Window window(options);
    if (!window.open()) {
        return 1;
    }
    const int code = window.loop();
    engine::HostEntries::shutDown();
    return code;
}

} // namespace hosts
