#include "hosts/web/WebHost.h"

#include <GLES2/gl2.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/host/AssetReadiness.h"
#include "engine/host/HostEntries.h"

namespace {

// A longer step (a tab that was away) would make the game jump.
constexpr double kLongestStep = 0.1;

struct Loop {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    double last = 0.0;
    bool resetClock = true;
    bool background = false;
    bool contextLost = false;
    bool timeDrawing = false;
    // Frames the loop ran and those that put a new picture on the canvas.
    long framesRun = 0;
    long framesDrawn = 0;
    double lastFrameMs = 0.0;
    double lastDrawingMs = 0.0;
    int width = 0;
    int height = 0;
};

Loop& loop()
{
    static Loop instance;
    return instance;
}

void canvasSize(int& width, int& height)
{
    emscripten_get_canvas_element_size("#game", &width, &height);
}

EM_JS(void, jsFirstFrame, (), { Module.mellivoPage&& Module.mellivoPage.firstFrame(); });

void frame()
{
    Loop& l = loop();
    if (l.background || l.contextLost) {
        return;
    }
    const double now = emscripten_get_now() / 1000.0;
    const double dt = l.resetClock ? 1.0 / 60.0 : std::min(now - l.last, kLongestStep);
    l.resetClock = false;
    l.last = now;
    static bool first = true;
    const bool drew = engine::HostEntries::frame(static_cast<float>(dt));
    ++l.framesRun;
    l.framesDrawn += drew ? 1 : 0;
    l.lastFrameMs = emscripten_get_now() - now * 1000.0;
    if (l.timeDrawing) {
        // Reading a pixel waits for the GPU process to finish the frame's drawing (glFinish does
        // not wait in every browser): its cost, apart from the page's.
        const double before = emscripten_get_now();
        unsigned char pixel[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        l.lastDrawingMs = emscripten_get_now() - before;
    }
    if (first) {
        first = false;
        jsFirstFrame();
    }
}

// By WebHost::Redraw: what the renderer may build on, and the log's words for it.
struct RedrawRow {
    engine::FrameReuse reuse;
    const char* name;
};
constexpr RedrawRow kRedraw[] = {
    {engine::FrameReuse::Shown, "a frame like the last one is not drawn; the others are drawn whole"},
    {engine::FrameReuse::None, "every frame is drawn whole"},
    {engine::FrameReuse::Kept, "the canvas keeps its pixels; frames draw only what changed"},
};

using TouchEntry = void (*)(int, const int*, const float*, const float*);
constexpr TouchEntry kTouchEntries[] = {
    &engine::HostEntries::touchesBegan,
    &engine::HostEntries::touchesMoved,
    &engine::HostEntries::touchesEnded,
    &engine::HostEntries::touchesCancelled,
};

} // namespace

extern "C" {

// The main thread's time in the last frame, for the benchmark.
EMSCRIPTEN_KEEPALIVE double web_last_frame_ms()
{
    return loop().lastFrameMs;
}

// For the benchmark: when on, each frame waits for its drawing to finish and keeps how long that
// took (the wait changes the frame's pacing, so it is off otherwise).
EMSCRIPTEN_KEEPALIVE void web_time_drawing(int on)
{
    loop().timeDrawing = on != 0;
}

EMSCRIPTEN_KEEPALIVE double web_last_drawing_ms()
{
    return loop().lastDrawingMs;
}

// phase: 0 began, 1 moved, 2 ended, 3 cancelled; positions in canvas pixels, y down.
EMSCRIPTEN_KEEPALIVE void web_touches(int phase, int count, const int* ids, const float* xs, const float* ys)
{
    if (phase < 0 || phase > 3 || loop().contextLost) {
        return;
    }
    kTouchEntries[phase](count, ids, xs, ys);
}

// The page is still decoding pictures of the pack (1) or has them all (0).
EMSCRIPTEN_KEEPALIVE void web_assets_preparing(int preparing)
{
    engine::AssetReadiness::setPreparing(preparing != 0);
}

EMSCRIPTEN_KEEPALIVE void web_back()
{
    engine::HostEntries::backKey();
}

EMSCRIPTEN_KEEPALIVE void web_background()
{
    if (loop().background) {
        return;
    }
    loop().background = true;
    engine::HostEntries::enterBackground();
}

EMSCRIPTEN_KEEPALIVE void web_foreground()
{
    if (!loop().background) {
        return;
    }
    loop().background = false;
    loop().resetClock = true;
    // A hidden page's canvas may have given up its pixels.
    engine::HostEntries::redrawWhole();
    engine::HostEntries::enterForeground();
}

EMSCRIPTEN_KEEPALIVE void web_resized()
{
    Loop& l = loop();
    int width = 0;
    int height = 0;
    canvasSize(width, height);
    if (width == l.width && height == l.height) {
        return;
    }
    l.width = width;
    l.height = height;
    // A canvas given a new size is cleared, even when it ends up at the size of the last frame.
    engine::HostEntries::redrawWhole();
    if (!l.contextLost) {
        engine::HostEntries::surfaceResized(width, height);
    }
}

EMSCRIPTEN_KEEPALIVE void web_context_lost()
{
    engine::log("WebHost: the WebGL context is lost; drawing stops until it is back");
    loop().contextLost = true;
}

// The same context object is usable again, with every GL object gone: the engine's surface-loss
// path makes them anew.
EMSCRIPTEN_KEEPALIVE void web_context_restored()
{
    Loop& l = loop();
    engine::log("WebHost: the WebGL context is back; every picture is loaded again");
    l.contextLost = false;
    l.resetClock = true;
    emscripten_webgl_make_context_current(l.context);
    canvasSize(l.width, l.height);
    engine::HostEntries::redrawWhole();
    engine::HostEntries::surfaceResized(l.width, l.height);
    engine::HostEntries::surfaceCreated(l.width, l.height);
}

} // extern "C"

namespace hosts {

WebHost::FrameCounts WebHost::frameCounts()
{
    return {loop().framesRun, loop().framesDrawn};
}

bool WebHost::start(Redraw redraw)
{
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 1;
    attributes.alpha = false;
    attributes.depth = false;
    attributes.stencil = false;
    attributes.antialias = false;
    attributes.premultipliedAlpha = false;
    // Kept costs the browser a copy of the whole canvas for every frame it shows.
    attributes.preserveDrawingBuffer = redraw == Redraw::Kept;
    Loop& l = loop();
    l.context = emscripten_webgl_create_context("#game", &attributes);
    if (l.context <= 0) {
        engine::log("WebHost: this browser gives no WebGL context (%d)", static_cast<int>(l.context));
        return false;
    }
    emscripten_webgl_make_context_current(l.context);
    canvasSize(l.width, l.height);
    // Unless preserved, the canvas is cleared once its picture has been composited, but it stays
    // shown until it is drawn on again: a frame like the last one need not touch it.
    const RedrawRow& row = kRedraw[static_cast<int>(redraw)];
    engine::HostEntries::setFrameReuse(row.reuse);
    engine::log("WebHost: %s", row.name);
    engine::HostEntries::surfaceCreated(l.width, l.height);
    emscripten_set_main_loop(frame, 0, false);
    return true;
}

} // namespace hosts
