/*
 * Puts an empty layer on a running scene and plays fingers on it. SetUp builds the stage on a
 * reset director; the touch methods then pass touches straight to the dispatcher, and advance
 * draws the frames in which the game reacts. Touching runs no frames by itself, so a test has to
 * call advance for anything that takes time.
 */
#include "support/KitTestSupport.h"

#include "Classes/util/STVisibleRect.h"
#include "engine/base/FileUtils.h"
#include "engine/core/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "support/EngineTestSupport.h"

#ifndef MELLIVO_ASSET_DIR
// Used when the build defines no path; being relative, it depends on the working directory.
#define MELLIVO_ASSET_DIR "assets"
#endif

namespace engine::test {

void StageTest::SetUp()
{
    resetDirector();
    // The context is far smaller than the layout, as points are placed by the director's sizes set
    // below.
    ASSERT_TRUE(ensureGL(160, 120)) << "no offscreen GL context";
    FileUtils::getInstance()->setAssetRoot(MELLIVO_ASSET_DIR);
    Director* director = Director::getInstance();
    director->setFrameSize(1024, 768);
    director->setDesignResolutionSize(1024, 768);
    namespaceST::STVisibleRect::setupVisibleRect(Size(1024, 768), Size(1024, 768));
    Scene* scene = Scene::create();
    stage = Layer::create();
    scene->addChild(stage);
    director->runWithScene(scene);
}

void StageTest::TearDown()
{
    m_fingers.clear();
    resetDirector();
    TouchDispatcher::getInstance()->removeAllDelegates();
    TextureCache::getInstance()->removeAllTextures();
}

void StageTest::advance(float seconds)
{
    // Whole frames, with a little slack so a float sum never falls one frame short.
    const int frames = static_cast<int>(seconds / kFrameStep + 0.5f);
    // For 0.5 s this draws 30 frames.
    for (int i = 0; i < frames; ++i) {
        Director::getInstance()->drawFrame(kFrameStep);
    }
}

Touch* StageTest::began(Vec2 at, int id)
{
    m_fingers.emplace_back(new Touch(id, at));
    // The list's RefPtr now owns the touch alone, so the returned pointer stays valid until
    // TearDown clears the list, even after the finger is lifted.
    m_fingers.back()->release();
    Touch* touch = m_fingers.back().get();
    TouchDispatcher::getInstance()->touchesBegan({touch});
    return touch;
}

void StageTest::moveBy(Touch* touch, Vec2 delta)
{
    // The touch moves before it is dispatched, so that its receivers read the new location.
    touch->moveTo(touch->getLocation() + delta);
    TouchDispatcher::getInstance()->touchesMoved({touch});
}

void StageTest::ended(Touch* touch)
{
    TouchDispatcher::getInstance()->touchesEnded({touch});
}

void StageTest::cancelled(Touch* touch)
{
    TouchDispatcher::getInstance()->touchesCancelled({touch});
}

} // namespace engine::test
