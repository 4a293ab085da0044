// The entries a host calls, and nothing else calls: surface, frame, touches, back key, lifecycle.
// Positions arrive in pixels with y down, as a host has them; the engine turns them into points.
#pragma once

#include <functional>

#include "engine/render/FrameReuse.h"

namespace engine {

class Application;

class HostEntries {
public:
    // Makes the application object; called once, by the first surfaceCreated.
    using ApplicationFactory = std::function<Application*()>;
    // Owns the whole surface-created step in place of defaultSurfaceCreated.
    using SurfaceCreatedHandler = std::function<void(int width, int height)>;

    static void setApplicationFactory(ApplicationFactory factory);
    // An empty handler puts the default back.
    static void setSurfaceCreatedHandler(SurfaceCreatedHandler handler);

    // The drawing surface exists (again), width x height pixels. Runs the handler.
    static void surfaceCreated(int width, int height);
    // First call: frame size, application created and launched. Later calls (the context was
    // recreated): every GL object reloaded, "event_come_to_foreground" posted, drawing defaults back.
    static void defaultSurfaceCreated(int width, int height);

    // The same surface took a new size (a window resized, fullscreen on or off): the frame size
    // follows and the application hears of it. Nothing before the first surfaceCreated.
    static void surfaceResized(int width, int height);
    // The user asks to leave (a window's close button, a key): the application decides, and
    // calls proceed once leaving may go ahead (at once unless it guards the way out).
    static void leaveRequested(std::function<void()> proceed);

    // One frame of the main loop, dt seconds after the previous one. The sound held back at
    // launch starts as the second frame begins: the first picture has been shown by then.
    // Returns whether there is a new picture to show: false only when the host lets frames build
    // on the last one (setFrameReuse) and this one matched it.
    static bool frame(float dt);
    // What the host's surface keeps from frame to frame (FrameReuse::None unless told).
    static void setFrameReuse(FrameReuse reuse);
    // The surface lost its pixels (uncovered, resized): the next frame is drawn whole.
    static void redrawWhole();

    // Each touch of the arrays goes through the touch dispatcher on its own.
    static void touchesBegan(int count, const int* ids, const float* xs, const float* ys);
    static void touchesMoved(int count, const int* ids, const float* xs, const float* ys);
    static void touchesEnded(int count, const int* ids, const float* xs, const float* ys);
    static void touchesCancelled(int count, const int* ids, const float* xs, const float* ys);

    static void backKey();
    static void enterBackground();
    static void enterForeground();

    // The host ends the program (the game quit, the run is over, a stop signal): sound stopped
    // and closed, the store closed with everything on disk. Safe to call more than once.
    static void shutDown();

    // The application made by the factory, or null before the first surface.
    static Application* application();
};

} // namespace engine
