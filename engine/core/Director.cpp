#include "engine/core/Director.h"

#include <algorithm>

#include "engine/actions/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/render/FramePixels.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

namespace engine {

Director* Director::getInstance()
{
    // Never destroyed: nodes still alive at exit unregister from its scheduler in their destructors.
    static Director* instance = new Director();
    return instance;
}

Director::Director() : m_scheduler(std::make_unique<Scheduler>()), m_actionManager(std::make_unique<ActionManager>())
{
    ActionManager* manager = m_actionManager.get();
    m_scheduler->scheduleUpdate([manager](float dt) { manager->update(dt); }, manager, Scheduler::kSystemPriority,
                                false);
}

bool Director::initGraphics()
{
    auto renderer = std::make_unique<Renderer>();
    if (!renderer->init()) {
        return false;
    }
    m_renderer = std::move(renderer);
    return true;
}

void Director::reloadGraphics()
{
    Texture2D::invalidateAll();
    if (m_renderer) {
        m_renderer->reset();
        return;
    }
    initGraphics();
}

// ---- geometry ----

void Director::setFrameSize(float width, float height)
{
    m_frameSize = Size(width, height);
    if (m_designSize.width <= 0.0f || m_designSize.height <= 0.0f) {
        m_designSize = m_frameSize;
    }
    updateGeometry();
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy)
{
    if (width <= 0.0f || height <= 0.0f) {
        log("Director::setDesignResolutionSize: ignoring %.2f x %.2f", width, height);
        return;
    }
    m_designSize = Size(width, height);
    m_policy = policy;
    updateGeometry();
}

void Director::updateGeometry()
{
    if (m_designSize.width <= 0.0f || m_designSize.height <= 0.0f || m_frameSize.width <= 0.0f) {
        m_scale = 1.0f;
        return;
    }
    float sx = m_frameSize.width / m_designSize.width;
    float sy = m_frameSize.height / m_designSize.height;
    m_scale = m_policy == ResolutionPolicy::ShowAll ? std::min(sx, sy) : std::max(sx, sy);
}

Size Director::getVisibleSize() const
{
    if (m_frameSize.width <= 0.0f) {
        return m_designSize;
    }
    return Size(m_frameSize.width / m_scale, m_frameSize.height / m_scale);
}

Vec2 Director::getVisibleOrigin() const
{
    Size visible = getVisibleSize();
    return Vec2((m_designSize.width - visible.width) * 0.5f, (m_designSize.height - visible.height) * 0.5f);
}

Rect Director::getViewportRect() const
{
    float width = m_designSize.width * m_scale;
    float height = m_designSize.height * m_scale;
    return Rect((m_frameSize.width - width) * 0.5f, (m_frameSize.height - height) * 0.5f, width, height);
}

Vec2 Director::convertToGL(const Vec2& pixelPoint) const
{
    Rect viewport = getViewportRect();
    float yUp = m_frameSize.height - pixelPoint.y;
    return Vec2((pixelPoint.x - viewport.origin.x) / m_scale, (yUp - viewport.origin.y) / m_scale);
}

Vec2 Director::convertToUI(const Vec2& layoutPoint) const
{
    Rect viewport = getViewportRect();
    float x = layoutPoint.x * m_scale + viewport.origin.x;
    float yUp = layoutPoint.y * m_scale + viewport.origin.y;
    return Vec2(x, m_frameSize.height - yUp);
}

// ---- scenes ----

void Director::startScene(Scene* scene)
{
    m_runningScene = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::retireScene(RefPtr<Scene>& scene)
{
    if (!scene) {
        return;
    }
    RefPtr<Scene> old = std::move(scene);
    if (old->isRunning()) {
        old->onExit();
    }
    old->cleanup();
    // Released with the frame's pool: a call-back of the old scene may be what replaced it.
    old->retain();
    old->autorelease();
    m_purgeTextures = true;
}

void Director::runWithScene(Scene* scene)
{
    if (scene == nullptr) {
        log("Director::runWithScene: the scene is null");
        return;
    }
    m_ended = false;
    if (m_runningScene) {
        replaceScene(scene);
        return;
    }
    startScene(scene);
}

void Director::replaceScene(Scene* scene)
{
    if (scene == nullptr) {
        log("Director::replaceScene: the scene is null");
        return;
    }
    m_ended = false;
    finishFade();
    RefPtr<Scene> keep(scene);
    if (m_runningScene.get() == scene) {
        return;
    }
    if (m_runningScene) {
        m_runningScene->onExitTransitionDidStart();
    }
    retireScene(m_runningScene);
    startScene(scene);
}

void Director::replaceSceneWithFade(Scene* scene, float duration, const Color3B& color)
{
    if (scene == nullptr) {
        log("Director::replaceSceneWithFade: the scene is null");
        return;
    }
    m_ended = false;
    finishFade();
    if (!m_runningScene || duration <= 0.0f) {
        replaceScene(scene);
        return;
    }
    if (m_runningScene.get() == scene) {
        return;
    }
    m_outgoingScene = std::move(m_runningScene);
    m_runningScene = scene;
    m_fadeDuration = duration;
    m_fadeElapsed = 0.0f;
    if (!m_fadeLayer) {
        m_fadeLayer = LayerColor::create(Color4B{color.r, color.g, color.b, 0});
    }
    m_fadeLayer->setColor(color);
    m_fadeLayer->setOpacity(0);
    m_outgoingScene->onExitTransitionDidStart();
    scene->onEnter();
}

Scene* Director::getIncomingScene() const
{
    return m_outgoingScene ? m_runningScene.get() : nullptr;
}

bool Director::isHiddenByFade(const Scene* scene) const
{
    if (!m_outgoingScene || scene == nullptr) {
        return false;
    }
    bool firstHalf = m_fadeDuration > 0.0f && m_fadeElapsed < m_fadeDuration * 0.5f;
    const Scene* hidden = firstHalf ? m_runningScene.get() : m_outgoingScene.get();
    return scene == hidden;
}

void Director::finishFade()
{
    if (!m_outgoingScene) {
        return;
    }
    retireScene(m_outgoingScene);
    m_fadeElapsed = m_fadeDuration;
    if (m_runningScene) {
        m_runningScene->onEnterTransitionDidFinish();
    }
}

void Director::advanceFade(float dt)
{
    if (!m_outgoingScene) {
        return;
    }
    m_fadeElapsed += dt;
    if (m_fadeElapsed + 1e-6f >= m_fadeDuration) {
        finishFade();
    }
}

void Director::end()
{
    finishFade();
    retireScene(m_runningScene);
    m_ended = true;
}

// ---- frame ----

void Director::drawFrame(float dt)
{
    if (!m_animating) {
        return;
    }
    if (!m_paused) {
        m_scheduler->update(dt);
        advanceFade(dt * m_scheduler->getTimeScale());
    }
    if (m_renderer) {
        if (m_matchBars) {
            // The bars' colour is read from the picture: all of it must be on the surface.
            m_renderer->redrawWhole();
        }
        drawScenes();
        m_frameDrew = m_renderer->lastFrameDrew();
        if (m_matchBars) {
            m_matchBars = false;
            takeBarColourFromPicture();
        }
    }
    AutoreleasePool::getInstance()->drain();
    if (m_purgeTextures) {
        m_purgeTextures = false;
        TextureCache::getInstance()->removeUnusedTextures();
    }
    ++m_frames;
}

void Director::drawScenes()
{
    Size visible = getVisibleSize();
    Vec2 origin = getVisibleOrigin();
    m_renderer->beginFrame(getViewportRect(), Rect(Vec2::zero(), m_designSize), m_clearColor);

    Scene* shown = m_runningScene.get();
    float overlay = 0.0f;
    if (m_outgoingScene && m_fadeDuration > 0.0f) {
        float t = std::clamp(m_fadeElapsed / m_fadeDuration, 0.0f, 1.0f);
        if (t < 0.5f) {
            shown = m_outgoingScene.get();
            overlay = t * 2.0f;
        } else {
            overlay = (1.0f - t) * 2.0f;
        }
    }
    if (shown != nullptr) {
        shown->visit(m_renderer.get(), AffineTransform::identity(), 255, Color3B::white());
    }
    if (overlay > 0.0f && m_fadeLayer) {
        m_fadeLayer->setOpacity(static_cast<uint8_t>(std::clamp(overlay, 0.0f, 1.0f) * 255.0f + 0.5f));
        m_fadeLayer->setPosition(origin);
        m_fadeLayer->setContentSize(visible);
        m_fadeLayer->visit(m_renderer.get(), AffineTransform::identity(), 255, Color3B::white());
    }
    m_renderer->endFrame();
    m_drawCalls = m_renderer->getDrawCalls();
    m_quadCount = m_renderer->getQuadCount();
}

void Director::takeBarColourFromPicture()
{
    Rect viewport = getViewportRect();
    bool barsAtSides = viewport.size.width < m_frameSize.width - 0.5f;
    bool barsAbove = viewport.size.height < m_frameSize.height - 0.5f;
    if (!barsAtSides && !barsAbove) {
        return;
    }
    // GL rows count from the bottom, as the viewport does.
    int left = static_cast<int>(viewport.origin.x) + 1;
    int right = static_cast<int>(viewport.origin.x + viewport.size.width) - 2;
    int bottom = static_cast<int>(viewport.origin.y) + 1;
    int top = static_cast<int>(viewport.origin.y + viewport.size.height) - 2;
    if (barsAtSides) {
        m_clearColor = FramePixels::averageColumns(left, right, bottom, top);
    } else {
        m_clearColor = FramePixels::averageRows(bottom, top, left, right);
    }
}

} // namespace engine
