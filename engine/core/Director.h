// The one director: frame size and design resolution, the running scene and its fade transitions,
// the scene clock (scheduler and actions) and the per-frame entry a host calls.
#pragma once

#include <memory>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"

namespace engine {

class ActionManager;
class LayerColor;
class Renderer;
class Scene;
class Scheduler;

// How the design resolution is fitted to the frame, both keeping the aspect ratio: NoBorder fills
// the frame and crops what overflows; ShowAll shows all of it, with bars where the frame is left.
enum class ResolutionPolicy { NoBorder, ShowAll };

class Director {
public:
    static Director* getInstance();

    Scheduler* getScheduler() const { return m_scheduler.get(); }
    ActionManager* getActionManager() const { return m_actionManager.get(); }
    // Null until initGraphics has run in a current GL context.
    Renderer* getRenderer() const { return m_renderer.get(); }

    // Creates the renderer's GL objects in the GL context that is current now.
    bool initGraphics();
    bool isGraphicsReady() const { return m_renderer != nullptr; }
    // The GL context was recreated: drops and rebuilds every shader, buffer and texture.
    void reloadGraphics();

    // Screen geometry. Frame in pixels, everything else in layout points (y up).
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return m_frameSize; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy = ResolutionPolicy::NoBorder);
    // The design resolution (the layout space).
    const Size& getWinSize() const { return m_designSize; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Pixels per layout point.
    float getContentScale() const { return m_scale; }
    // The GL viewport in pixels: the design rectangle scaled and centred on the frame.
    Rect getViewportRect() const;
    // Host pixels (origin top left, y down) to layout points (y up), and back.
    Vec2 convertToGL(const Vec2& pixelPoint) const;
    Vec2 convertToUI(const Vec2& layoutPoint) const;

    // Scenes. A scene run or replaced directly enters and finishes entering at once; the scene
    // it replaces exits and is released at the end of the frame.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    // A fade through a colour: the old scene fades to the colour in the first half, the new one
    // comes out of it in the second. Both are on stage during the fade; the new one gets onEnter
    // now and onEnterTransitionDidFinish at the end, the old one onExitTransitionDidStart now and
    // onExit at the end, when it is released. A second replace during a fade ends the first at once.
    void replaceSceneWithFade(Scene* scene, float duration, const Color3B& color = Color3B::black());
    // The scene given last to run or replace: during a fade, the incoming scene.
    Scene* getRunningScene() const { return m_runningScene.get(); }
    // Same as getRunningScene during a fade, nullptr otherwise.
    Scene* getIncomingScene() const;
    // The scene that is fading out, nullptr when no fade runs.
    Scene* getOutgoingScene() const { return m_outgoingScene.get(); }
    bool isInTransition() const { return m_outgoingScene != nullptr; }
    // True for the one of the two scenes of a fade that is not drawn now: the incoming one in
    // the first half, the outgoing one in the second. Nothing of it can be seen or touched.
    bool isHiddenByFade(const Scene* scene) const;

    // The scene clock: while paused, timers, actions and fades stand still; drawing goes on.
    void pause() { m_paused = true; }
    void resume() { m_paused = false; }
    bool isPaused() const { return m_paused; }
    // The frame loop: drawFrame does nothing while it is stopped.
    void stopAnimation() { m_animating = false; }
    void startAnimation() { m_animating = true; }
    bool isAnimating() const { return m_animating; }
    // Takes every scene off stage and releases them; the host leaves its loop when isEnded().
    void end();
    bool isEnded() const { return m_ended; }

    // Remembered for the host; 2-D drawing never uses a depth buffer (painter's order decides).
    void setDepthTest(bool on) { m_depthTest = on; }
    bool isDepthTest() const { return m_depthTest; }
    void setClearColor(const Color4F& color) { m_clearColor = color; }
    const Color4F& getClearColor() const { return m_clearColor; }
    // After the next frame is drawn, the clear colour (the bars' colour under ShowAll) becomes the
    // colour of the picture along the edges that face the bars.
    void matchBarsToPicture() { m_matchBars = true; }

    // One frame: the scene clock advances by dt (unless paused), the scene is drawn, the
    // autorelease pool is drained.
    void drawFrame(float dt);
    unsigned int getDrawCalls() const { return m_drawCalls; }
    unsigned int getQuadCount() const { return m_quadCount; }
    unsigned long getFrameCount() const { return m_frames; }
    // Whether the last frame drew anything new (see Renderer::lastFrameDrew).
    bool lastFrameDrew() const { return m_frameDrew; }

private:
    Director();
    void updateGeometry();
    void startScene(Scene* scene);
    void retireScene(RefPtr<Scene>& scene);
    void finishFade();
    void advanceFade(float dt);
    void drawScenes();
    void takeBarColourFromPicture();

    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<ActionManager> m_actionManager;
    std::unique_ptr<Renderer> m_renderer;

    Size m_frameSize;
    Size m_designSize;
    ResolutionPolicy m_policy = ResolutionPolicy::NoBorder;
    float m_scale = 1.0f;

    RefPtr<Scene> m_runningScene;
    RefPtr<Scene> m_outgoingScene;
    RefPtr<LayerColor> m_fadeLayer;
    float m_fadeDuration = 0.0f;
    float m_fadeElapsed = 0.0f;

    bool m_paused = false;
    bool m_animating = true;
    bool m_ended = false;
    bool m_depthTest = false;
    bool m_purgeTextures = false;
    bool m_matchBars = false;
    Color4F m_clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    unsigned int m_drawCalls = 0;
    unsigned int m_quadCount = 0;
    unsigned long m_frames = 0;
    bool m_frameDrew = true;
};

} // namespace engine
