/*
 * Turns a host's calls into engine calls, remembering what it needs in one process-wide state. By
 * default the first surface launches: graphics, then the frame size, then the application from the
 * factory; later surfaces reload the graphics instead. Touches are converted to layout points,
 * matched by finger id to a kept Touch and dispatched one at a time. A frame passes the reuse
 * setting to the renderer, draws through the director and flushes if something was drawn. The
 * factory has to be set before the first surface arrives, since the launch is not repeated.
 */
#include "engine/host/HostEntries.h"

#include <GLES2/gl2.h>

#include <map>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/PlatformEvents.h"
#include "engine/core/UserDefault.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

struct HostState {
    HostEntries::ApplicationFactory factory;
    HostEntries::SurfaceCreatedHandler surfaceHandler;
    Application* application = nullptr; // made once, kept for the life of the process
    bool viewAttached = false;
    bool firstFrameDrawn = false;
    FrameReuse reuse = FrameReuse::None;
    std::map<int, RefPtr<Touch>> touches; // fingers that are down, by id
};

HostState& state()
{
    // Allocated once and never deleted, so calls that arrive while other statics are being
    // destroyed still find it.
    static HostState* instance = new HostState();
    return *instance;
}

// The values index kDispatch and kPhaseNames, so all three must keep the same order: Ended is 2,
// which picks touchesEnded and "ended".
enum class Phase { Began, Moved, Ended, Cancelled };

using DispatchEntry = void (TouchDispatcher::*)(const std::vector<Touch*>&);

constexpr DispatchEntry kDispatch[] = {
    &TouchDispatcher::touchesBegan,
    &TouchDispatcher::touchesMoved,
    &TouchDispatcher::touchesEnded,
    &TouchDispatcher::touchesCancelled,
};

constexpr const char* kPhaseNames[] = {"began", "moved", "ended", "cancelled"};

// The touch for a finger, in layout points; began makes a new one (replacing a stale id).
Touch* touchFor(Phase phase, int id, Vec2 location)
{
    auto& touches = state().touches;
    if (phase == Phase::Began) {
        Touch* touch = new Touch(id, location);
        touches[id] = touch;
        touch->release(); // the map holds the only reference
        return touch;
    }
    auto known = touches.find(id);
    if (known == touches.end()) {
        return nullptr;
    }
    // Ended and cancelled touches are moved too, so handlers see the last step: from (10, 20), an
    // end at (13, 20) gives a delta of (3, 0).
    known->second->moveTo(location);
    return known->second.get();
}

void dispatchTouches(Phase phase, int count, const int* ids, const float* xs, const float* ys)
{
    // With a positive count, each of the three arrays must hold at least that many entries; index
    // i describes one finger across them.
    if (count <= 0 || ids == nullptr || xs == nullptr || ys == nullptr) {
        return;
    }
    Director* director = Director::getInstance();
    for (int i = 0; i < count; ++i) {
        Vec2 location = director->convertToGL(Vec2(xs[i], ys[i]));
        Touch* touch = touchFor(phase, ids[i], location);
        if (touch == nullptr) {
            log("HostEntries: touch %d %s but never began; dropped", ids[i], kPhaseNames[static_cast<int>(phase)]);
            continue;
        }
        // Keeps the touch alive through the dispatch even when its entry is erased below.
        RefPtr<Touch> keep(touch);
        (TouchDispatcher::getInstance()->*kDispatch[static_cast<int>(phase)])(std::vector<Touch*>{touch});
        // Forgotten only after the handlers have returned; a later move with this id is dropped
        // until a new began.
        if (phase == Phase::Ended || phase == Phase::Cancelled) {
            state().touches.erase(ids[i]);
        }
    }
}

// The director draws in painter's order with premultiplied blending; a new context starts with
// GL's own defaults, so those settings are put back before the next frame.
void restoreDrawingDefaults()
{
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Colours arrive already multiplied by their alpha, hence GL_ONE: half-transparent red (0.5,
    // 0, 0, 0.5) over white gives (1, 0.5, 0.5).
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (Renderer* renderer = Director::getInstance()->getRenderer()) {
        // The GL calls above bypass the renderer, so it must not go on relying on the state it
        // last set.
        renderer->invalidateState();
    }
}

void launch(int width, int height)
{
    HostState& s = state();
    Director* director = Director::getInstance();
    // Graphics come before the application, which may create GL objects as it starts. A failure is
    // only logged, and the launch goes on.
    if (!director->isGraphicsReady() && !director->initGraphics()) {
        log("HostEntries: the renderer could not start; nothing will be drawn");
    }
    director->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    // Set before the factory is checked, so a launch that stops below is not tried again: the next
    // surface goes to reload.
    s.viewAttached = true;
    if (!s.factory) {
        log("HostEntries: no application factory was registered; nothing to launch");
        return;
    }
    // Sound starts once the first picture is out: the device and the music's decoding would
    // otherwise make the player wait for it.
    AudioEngine::getInstance()->holdDevice();
    s.application = s.factory();
    if (s.application == nullptr) {
        log("HostEntries: the application factory made no application");
        return;
    }
    // A failed run keeps the application object, which still receives the lifecycle calls.
    if (!s.application->run()) {
        log("HostEntries: the application did not finish launching");
    }
}

void reload()
{
    // Order matters: listeners to the event find the textures already reloaded, and the drawing
    // defaults come last so that GL state changed along the way does not reach the next frame.
    Director::getInstance()->reloadGraphics();
    TextureCache::getInstance()->reloadAllTextures();
    NotificationCenter::getInstance()->post(kEventComeToForeground);
    restoreDrawingDefaults();
}

} // namespace

void HostEntries::setApplicationFactory(ApplicationFactory factory)
{
    state().factory = std::move(factory);
}

void HostEntries::setSurfaceCreatedHandler(SurfaceCreatedHandler handler)
{
    state().surfaceHandler = std::move(handler);
}

void HostEntries::surfaceCreated(int width, int height)
{
    if (width <= 0 || height <= 0) {
        log("HostEntries: surface of %d x %d pixels ignored", width, height);
        return;
    }
    // A copy: the handler may replace itself while it runs.
    SurfaceCreatedHandler handler = state().surfaceHandler;
    if (handler) {
        handler(width, height);
        return;
    }
    defaultSurfaceCreated(width, height);
}

// A custom handler can call this to get the usual step. The size is used only at launch; reload
// takes none.
void HostEntries::defaultSurfaceCreated(int width, int height)
{
    if (!state().viewAttached) {
        launch(width, height);
        return;
    }
    reload();
}

void HostEntries::surfaceResized(int width, int height)
{
    HostState& s = state();
    if (width <= 0 || height <= 0 || !s.viewAttached) {
        log("HostEntries: resize to %d x %d pixels ignored", width, height);
        return;
    }
    Director* director = Director::getInstance();
    const Size& now = director->getFrameSize();
    // An unchanged size stops here, so the application hears only of real changes.
    if (static_cast<int>(now.width) == width && static_cast<int>(now.height) == height) {
        return;
    }
    director->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    if (s.application != nullptr) {
        s.application->applicationScreenSizeChanged(width, height);
    }
}

void HostEntries::leaveRequested(std::function<void()> proceed)
{
    if (!proceed) {
        return;
    }
    // With no application to ask, proceed runs at once; an empty proceed returns earlier without
    // asking anyone.
    if (Application* application = state().application) {
        application->applicationWantsToLeave(std::move(proceed));
        return;
    }
    proceed();
}

bool HostEntries::frame(float dt)
{
    HostState& s = state();
    // Tested before the flag is set: frame one skips this and sets it, frame two releases the
    // device, and later frames repeat the call.
    if (s.firstFrameDrawn) {
        AudioEngine::getInstance()->releaseDevice();
    }
    s.firstFrameDrawn = true;
    Director* director = Director::getInstance();
    if (Renderer* renderer = director->getRenderer()) {
        // Passed on every frame because the setting is kept here and may be chosen before a
        // renderer exists.
        renderer->setFrameReuse(s.reuse);
    }
    // A negative or NaN step fails the comparison and becomes 0, so time never runs backwards.
    director->drawFrame(dt > 0.0f ? dt : 0.0f);
    if (!director->lastFrameDrew()) {
        return false;
    }
    // The frame is complete: hand it to the GPU now. A host that never swaps (headless, tests)
    // would otherwise let the driver gather unshown frames without bound.
    glFlush();
    return true;
}

void HostEntries::setFrameReuse(FrameReuse reuse)
{
    state().reuse = reuse;
}

void HostEntries::redrawWhole()
{
    if (Renderer* renderer = Director::getInstance()->getRenderer()) {
        renderer->redrawWhole();
    }
}

void HostEntries::shutDown()
{
    // The application is neither told nor deleted here; only the sound and the store are closed.
    AudioEngine::getInstance()->end();
    UserDefault::getInstance()->closeStore();
}

void HostEntries::touchesBegan(int count, const int* ids, const float* xs, const float* ys)
{
    dispatchTouches(Phase::Began, count, ids, xs, ys);
}

void HostEntries::touchesMoved(int count, const int* ids, const float* xs, const float* ys)
{
    dispatchTouches(Phase::Moved, count, ids, xs, ys);
}

void HostEntries::touchesEnded(int count, const int* ids, const float* xs, const float* ys)
{
    dispatchTouches(Phase::Ended, count, ids, xs, ys);
}

void HostEntries::touchesCancelled(int count, const int* ids, const float* xs, const float* ys)
{
    dispatchTouches(Phase::Cancelled, count, ids, xs, ys);
}

void HostEntries::backKey()
{
    KeypadDispatcher::getInstance()->dispatchBackKey();
}

void HostEntries::enterBackground()
{
    if (Application* application = state().application) {
        application->applicationDidEnterBackground();
    }
    // Posted after the application's own handler, so listeners run once it has finished.
    NotificationCenter::getInstance()->post(kEventComeToBackground);
}

// Posts no event: kEventComeToForeground comes from reload, when the surface is created again.
void HostEntries::enterForeground()
{
    if (Application* application = state().application) {
        application->applicationWillEnterForeground();
    }
}

Application* HostEntries::application()
{
    return state().application;
}

} // namespace engine
