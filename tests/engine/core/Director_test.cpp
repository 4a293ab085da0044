/*
 * Exercises the director through its public calls: mapping a design resolution to a frame,
 * swapping scenes directly or by fade, pausing, and drawing. Test scenes write their lifecycle
 * hooks to a shared journal and count live instances, so each test can check the order of the
 * hooks and that old scenes are freed. DirectorTest works on that journal and on timers, while
 * DirectorDrawTest reads pixels back after real frames. Both use the process-wide director. Time
 * advances by the step passed to each frame, so fades end on a known frame.
 */
#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/EngineTestSupport.h"

namespace engine {
namespace {

// A scene that journals its lifecycle and counts live instances.
class JournalScene : public Scene {
public:
    // Up in the constructor and down in the destructor, so a test can tell that the director has
    // let go of a replaced scene.
    static int alive;
    JournalScene(std::string name, std::vector<std::string>* journal) : m_label(std::move(name)), m_journal(journal)
    {
        ++alive;
        init();
    }
    ~JournalScene() override { --alive; }
    // Autorelease gives the creating reference to the pool, so tests don't release the scene. For
    // the same reason the tests read the live count after a drawn frame, not straight after a
    // replace.
    static JournalScene* make(const std::string& name, std::vector<std::string>* journal)
    {
        auto* s = new JournalScene(name, journal);
        s->autorelease();
        return s;
    }
    void onEnter() override
    {
        // The base hook runs first, here and in the other three, so a journal line means the base
        // class has finished its part of that step.
        Scene::onEnter();
        m_journal->push_back(m_label + " enter");
    }
    void onEnterTransitionDidFinish() override
    {
        Scene::onEnterTransitionDidFinish();
        m_journal->push_back(m_label + " finished");
    }
    void onExitTransitionDidStart() override
    {
        Scene::onExitTransitionDidStart();
        m_journal->push_back(m_label + " exit starts");
    }
    void onExit() override
    {
        Scene::onExit();
        m_journal->push_back(m_label + " exit");
    }

private:
    std::string m_label;
    // Not owned. It points at the fixture's journal, which must outlive every scene that can still
    // get a hook.
    std::vector<std::string>* m_journal;
};
int JournalScene::alive = 0;

using Journal = std::vector<std::string>;

// Gives each test a freshly reset director and an empty journal. The pointer is fetched while the
// fixture is constructed, before SetUp, so it relies on the reset leaving the same instance in
// use.
class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override { test::resetDirector(); }
    // Runs before the fixture's members are destroyed, so a scene that is still on stage can write
    // its last hooks to a live journal.
    void TearDown() override { test::resetDirector(); }
    Director* director = Director::getInstance();
    Journal journal;
};

// The scale is the larger of the two frame-to-design ratios, so the design area covers the frame
// and the excess is cropped equally on both sides. For 1920x1080 over 1024x768 the ratios are
// 1.875 and 1.40625. At 1.875 the visible part is 1024x576, and its origin is (768 - 576) / 2 = 96
// up.
TEST_F(DirectorTest, DesignResolutionFillsTheFrameWithoutBorders)
{
    // Sizes of the frame are in pixels; design, visible and origin are in design units. The scale
    // is pixels per design unit.
    struct Case {
        Size frame, design;
        Size visible;
        Vec2 origin;
        float scale;
    };
    // The design resolutions are the enlarged ones a game computes for the screen's shape.
    const Case cases[] = {
        {{2048, 1536}, {1024, 768}, {1024, 768}, {0, 0}, 2.0f},
        {{1024, 768}, {1024, 768}, {1024, 768}, {0, 0}, 1.0f},
        {{1920, 1080}, {1365.333f, 1024}, {1365.333f, 768}, {0, 128}, 1.40625f},
        {{800, 480}, {1280, 960}, {1280, 768}, {0, 96}, 0.625f},
        {{1280, 1024}, {1092.267f, 819.2f}, {1024, 819.2f}, {34.133f, 0}, 1.25f},
        {{1920, 1080}, {1024, 768}, {1024, 576}, {0, 96}, 1.875f}, // plain 16:9, top and bottom cropped
    };
    // The rows share one director, so each also shows that new sizes fully replace those of the
    // row before.
    for (const Case& c : cases) {
        director->setFrameSize(c.frame.width, c.frame.height);
        director->setDesignResolutionSize(c.design.width, c.design.height);
        SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
        EXPECT_NEAR(director->getContentScale(), c.scale, 1e-3);
        // The table holds values rounded to three decimals, such as 1365.333, hence the wider
        // tolerance for sizes and positions.
        EXPECT_NEAR(director->getVisibleSize().width, c.visible.width, 1e-2);
        EXPECT_NEAR(director->getVisibleSize().height, c.visible.height, 1e-2);
        EXPECT_NEAR(director->getVisibleOrigin().x, c.origin.x, 1e-2);
        EXPECT_NEAR(director->getVisibleOrigin().y, c.origin.y, 1e-2);
        Rect viewport = director->getViewportRect();
        EXPECT_NEAR(viewport.getMidX(), c.frame.width / 2, 1e-2); // centred
        EXPECT_NEAR(viewport.getMidY(), c.frame.height / 2, 1e-2);

        // The top-left pixel is the visible window's top-left point, and back.
        Vec2 topLeft = director->convertToGL({0, 0});
        EXPECT_NEAR(topLeft.x, c.origin.x, 1e-2);
        // The vertical axis flips: pixels count downwards and design units upwards. In the last
        // row pixel y 0 becomes 96 + 576 = 672, and pixel y 1080 becomes 96.
        EXPECT_NEAR(topLeft.y, c.origin.y + c.visible.height, 1e-2);
        Vec2 bottomRight = director->convertToGL({c.frame.width, c.frame.height});
        EXPECT_NEAR(bottomRight.x, c.origin.x + c.visible.width, 1e-2);
        EXPECT_NEAR(bottomRight.y, c.origin.y, 1e-2);
        Vec2 pixel = director->convertToUI({300, 200});
        EXPECT_TRUE(director->convertToGL(pixel).fuzzyEquals({300, 200}, 1e-2f));
    }
}

// A direct replace takes the old scene fully off stage before the new one enters, all inside the
// call and without waiting for a frame.
TEST_F(DirectorTest, DirectRunAndReplaceEnterAtOnceAndReleaseTheOld)
{
    director->runWithScene(JournalScene::make("a", &journal));
    EXPECT_EQ(journal, Journal({"a enter", "a finished"}));
    director->drawFrame(0.1f);
    EXPECT_EQ(JournalScene::alive, 1);

    // Cleared so that the next comparison sees just the hooks of the replace.
    journal.clear();
    Scene* b = JournalScene::make("b", &journal);
    director->replaceScene(b);
    EXPECT_EQ(journal, Journal({"a exit starts", "a exit", "b enter", "b finished"}));
    EXPECT_EQ(director->getRunningScene(), b);
    director->drawFrame(0.1f);
    EXPECT_EQ(JournalScene::alive, 1);

    // The scene count, the running scene and the ended flag are checked after one more frame,
    // which gives the director a chance to carry out the end.
    director->end();
    director->drawFrame(0.1f);
    EXPECT_EQ(JournalScene::alive, 0);
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_TRUE(director->isEnded());
}

// A fade splits the hooks in two. The old scene's exit start and the new scene's enter come with
// the call; the old scene's exit and the new scene's finish wait for the last frame of the fade.
TEST_F(DirectorTest, FadeKeepsBothScenesOnStageAndOrdersTheHooks)
{
    auto* a = JournalScene::make("a", &journal);
    director->runWithScene(a);
    int aTicks = 0;
    a->schedule([&](float) { ++aTicks; }, "tick");
    journal.clear();

    auto* b = JournalScene::make("b", &journal);
    director->replaceSceneWithFade(b, 1.25f);
    EXPECT_EQ(journal, Journal({"a exit starts", "b enter"}));
    // The new scene counts as the running one from the start of the fade, although the old one is
    // still on stage.
    EXPECT_EQ(director->getRunningScene(), b);
    EXPECT_EQ(director->getIncomingScene(), b);
    EXPECT_EQ(director->getOutgoingScene(), a);
    EXPECT_TRUE(a->isRunning());
    EXPECT_TRUE(b->isRunning());

    // Steps of 0.25 are exact in binary, so four add up to exactly 1.0 and the fifth reaches 1.25
    // without rounding.
    for (int i = 0; i < 4; ++i) {
        director->drawFrame(0.25f);
    }
    EXPECT_EQ(journal.size(), 2u); // 1.0 s: still fading
    EXPECT_EQ(aTicks, 4);          // the old scene's timers still run
    director->drawFrame(0.25f);
    EXPECT_EQ(journal, Journal({"a exit starts", "b enter", "a exit", "b finished"}));
    EXPECT_FALSE(director->isInTransition());
    EXPECT_EQ(director->getIncomingScene(), nullptr);
    // From here on the pointer a is dangling; the test reads just the local tick counter.
    EXPECT_EQ(JournalScene::alive, 1); // nothing keeps the old scene
    director->drawFrame(0.25f);
    // The fifth tick came from the frame that ended the fade. The sixth frame adds none, as the
    // old scene and its timer are gone.
    EXPECT_EQ(aTicks, 5);
}

// A second replace first completes the running fade, which delivers the hooks still owed to a and
// b, and then starts its own with b as the outgoing scene.
TEST_F(DirectorTest, ReplacingDuringAFadeEndsTheFirstFadeAtOnce)
{
    director->runWithScene(JournalScene::make("a", &journal));
    director->replaceSceneWithFade(JournalScene::make("b", &journal), 1.0f);
    director->drawFrame(0.25f);
    journal.clear();
    director->replaceSceneWithFade(JournalScene::make("c", &journal), 1.0f);
    EXPECT_EQ(journal, Journal({"a exit", "b finished", "b exit starts", "c enter"}));
    // Five frames make 1.25 s, past the 1.0 s fade, so both a and b must be gone.
    for (int i = 0; i < 5; ++i) {
        director->drawFrame(0.25f);
    }
    EXPECT_EQ(JournalScene::alive, 1);
    // The same scene again builds nothing new: a fresh instance is what fades in.
    auto* again = JournalScene::make("c2", &journal);
    director->replaceSceneWithFade(again, 1.0f);
    EXPECT_EQ(director->getRunningScene(), again);
}

// Pause holds back the timers but still draws and counts frames; stopping the animation makes a
// frame call do neither.
TEST_F(DirectorTest, PauseStopsTheClockAndStopAnimationStopsFrames)
{
    director->runWithScene(JournalScene::make("a", &journal));
    int ticks = 0;
    director->getRunningScene()->schedule([&](float) { ++ticks; }, "tick");
    director->pause();
    unsigned long before = director->getFrameCount();
    director->drawFrame(0.1f);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(director->getFrameCount(), before + 1); // still drawn
    // Resumed before the stop, so the tick count that stays at 0 below is due to the stop alone.
    director->resume();
    director->stopAnimation();
    director->drawFrame(0.1f);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(director->getFrameCount(), before + 1);
    director->startAnimation();
    director->drawFrame(0.1f);
    EXPECT_EQ(ticks, 1);
}

// For tests that need a GL surface; the frame and pixel helpers and the surface size come from the
// base fixture.
class DirectorDrawTest : public test::GLTest {};

// A PNG of one colour in the build directory; its path.
std::string writeSolidPng(const std::string& name, int width, int height, Color4B c)
{
    std::string path = std::string(MELLIVO_BINARY_DIR) + "/" + name;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, c.r, c.g, c.b, c.a));
    // An EXPECT rather than an ASSERT, because the fatal form returns without a value and can't be
    // used in a function that returns a string.
    EXPECT_EQ(IMG_SavePNG(surface, path.c_str()), 0);
    SDL_FreeSurface(surface);
    return path;
}

// The fade spends its first half darkening the old scene and its second half brightening the new
// one. With 1.0 s and steps of 0.25 s the samples are half red, black, half blue and full blue.
// The end of the fade also drops cached textures that no longer have a user.
TEST_F(DirectorDrawTest, FadeGoesThroughBlackAndDropsUnusedTextures)
{
    const std::string path = writeSolidPng("director_test_red.png", kWidth, kHeight, Color4B{255, 0, 0, 255});

    Director* director = Director::getInstance();
    Scene* red = Scene::create();
    Sprite* picture = Sprite::create(path);
    ASSERT_NE(picture, nullptr);
    // Anchored at its corner, the surface-sized picture covers the sampled pixel at (80, 60). The
    // small shared sprites sit around (150, 110), clear of that sample.
    picture->setAnchorPoint({0, 0});
    red->addChild(picture);
    director->runWithScene(red);
    frame();
    EXPECT_TRUE(test::colorNear(pixelAt(80, 60), Color4B{255, 0, 0, 255}, 0));
    EXPECT_NE(TextureCache::getInstance()->getTextureForKey(path), nullptr);
    // A picture both scenes show stays cached across the replace.
    const std::string sharedPath = writeSolidPng("director_test_shared.png", 4, 4, Color4B{255, 255, 255, 255});
    Sprite* sharedOld = Sprite::create(sharedPath);
    ASSERT_NE(sharedOld, nullptr);
    sharedOld->setPosition(150, 110);
    red->addChild(sharedOld);
    Scene* blue = Scene::create();
    blue->addChild(LayerColor::create(Color4B{0, 0, 255, 255}));
    // Created before the replace, so the new scene already uses the texture when the old scene is
    // released.
    Sprite* sharedNew = Sprite::create(sharedPath);
    ASSERT_NE(sharedNew, nullptr);
    sharedNew->setPosition(150, 110);
    blue->addChild(sharedNew);

    director->replaceSceneWithFade(blue, 1.0f);
    frame(0.25f); // half-way to black
    // Half of 255 is 127.5, so blending may round either way; the tolerance of 2 absorbs that. The
    // samples outside the fade need an exact match.
    EXPECT_TRUE(test::colorNear(pixelAt(80, 60), Color4B{128, 0, 0, 255}, 2));
    frame(0.25f); // black
    EXPECT_TRUE(test::colorNear(pixelAt(80, 60), Color4B{0, 0, 0, 255}, 2));
    frame(0.25f); // half-way out of black
    EXPECT_TRUE(test::colorNear(pixelAt(80, 60), Color4B{0, 0, 128, 255}, 2));
    frame(0.25f);
    EXPECT_TRUE(test::colorNear(pixelAt(80, 60), Color4B{0, 0, 255, 255}, 0));
    // Just the old scene showed this picture, so nothing holds it after the fade, while the shared
    // one must still be the very texture the new sprite uses.
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey(path), nullptr);
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey(sharedPath), sharedNew->getTexture());
}

// Two layers of equal size overlap at the sampled pixel, so its colour tells which was drawn last.
// The order must follow the children's order whether the director's depth switch is on or off, and
// GL's depth test must be off after the frame in both cases.
TEST_F(DirectorDrawTest, DepthTestSwitchLeavesTwoDimensionalDrawingInPaintersOrder)
{
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    LayerColor* below = LayerColor::create(Color4B{255, 0, 0, 255}, 100, 100);
    LayerColor* above = LayerColor::create(Color4B{0, 255, 0, 255}, 100, 100);
    scene->addChild(below);
    scene->addChild(above);
    director->runWithScene(scene);
    for (bool depth : {true, false}) {
        SCOPED_TRACE(depth ? "depth test on" : "depth test off");
        director->setDepthTest(depth);
        EXPECT_EQ(director->isDepthTest(), depth);
        frame();
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(test::colorNear(pixelAt(50, 50), Color4B{0, 255, 0, 255}, 0));
        // Lifts the red layer over its green sibling, so red must now win.
        scene->reorderChild(below, 1);
        frame();
        EXPECT_TRUE(test::colorNear(pixelAt(50, 50), Color4B{255, 0, 0, 255}, 0));
        // Puts red behind green again, so that the second pass starts from the same order as the
        // first.
        scene->reorderChild(below, -1);
    }
}

} // namespace
} // namespace engine
