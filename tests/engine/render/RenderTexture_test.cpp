/*
 * Draws one-coloured stamps into render textures and checks the result by reading it back as an
 * image, showing it on the screen or decoding a saved file. Stamps go in through drawNode(), alone
 * or between begin() and end(), and are placed in points from the lower-left corner, while images
 * count their rows from the top. The content rectangle, the pixel density, the number of draw
 * calls and the survival of the pixels over a lost context are each checked by a test of their
 * own.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/render/Renderer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/EngineTestSupport.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using test::colorNear;
using test::solidTexture;

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kClear{0, 0, 0, 0};

class RenderTextureTest : public test::GLTest {
protected:
    // A sprite of one colour whose lower-left corner sits at the given point.
    static Sprite* patch(const Color4B& color, float x, float y, float w, float h)
    {
        // The texture's size is cut to whole pixels, so w and h should be whole numbers: halves()
        // with an odd width of 33 would ask for 16.5 and get patches 16 wide.
        Sprite* sprite = Sprite::createWithTexture(solidTexture(static_cast<int>(w), static_cast<int>(h), color));
        sprite->setAnchorPoint(Vec2::zero());
        sprite->setPosition(Vec2(x, y));
        return sprite;
    }
    // Red on the left half, green on the right, transparent nowhere.
    static RenderTexture* halves(int w, int h)
    {
        RenderTexture* rt = RenderTexture::create(w, h);
        rt->begin();
        rt->drawNode(patch(kRed, 0, 0, w / 2.0f, static_cast<float>(h)));
        rt->drawNode(patch(kGreen, w / 2.0f, 0, w / 2.0f, static_cast<float>(h)));
        rt->end();
        return rt;
    }
};

// The expected colours are straight, not premultiplied, as getPixel() gives them.
struct BlendCase {
    const char* name;
    BlendFunc blend;
    Color4B overPaint;       // where the stamp meets the opaque base
    Color4B overTransparent; // where it meets nothing
};

TEST_F(RenderTextureTest, StampBlendDecidesWhetherTransparentPartsGetPaint)
{
    // Half-transparent blue over a texture that is opaque red on its left half only.
    const BlendCase cases[] = {
        {"one, one minus source alpha",
         BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
         {127, 0, 128, 255},
         {0, 0, 255, 128}},
        {"destination alpha, one minus source alpha",
         BlendFunc{GL_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
         {127, 0, 128, 255},
         kClear},
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.name);
        RenderTexture* rt = RenderTexture::create(40, 20);
        ASSERT_NE(rt, nullptr);
        rt->drawNode(patch(kRed, 0, 0, 20, 20));
        Sprite* stamp = patch(kBlue, 0, 0, 40, 20);
        stamp->setOpacity(128);
        stamp->setBlendFunc(c.blend);
        rt->begin();
        rt->drawNode(stamp);
        rt->end();
        Image* image = rt->makeImage();
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(colorNear(image->getPixel(10, 10), c.overPaint, 2));
        EXPECT_TRUE(colorNear(image->getPixel(30, 10), c.overTransparent, 2));
    }
}

TEST_F(RenderTextureTest, ShownAndReadTheRightWayUp)
{
    RenderTexture* rt = RenderTexture::create(40, 40);
    ASSERT_NE(rt, nullptr);
    rt->beginWithClear(0, 0, 1, 1);
    rt->drawNode(patch(kRed, 0, 20, 40, 20)); // the upper half
    rt->end();

    Image* image = rt->makeImage();
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(colorNear(image->getPixel(20, 5), kRed, 0)) << "row 0 of an image is its top";
    EXPECT_TRUE(colorNear(image->getPixel(20, 35), kBlue, 0));

    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    // Placed by its centre, the texture covers x 60 to 100 and y 40 to 80, so the probe at (80,
    // 90) lies above it.
    rt->setPosition(Vec2(80, 60));
    scene->addChild(rt);
    frame();
    EXPECT_TRUE(colorNear(pixelAt(80, 70), kRed, 0));
    EXPECT_TRUE(colorNear(pixelAt(80, 50), kBlue, 0));
    EXPECT_TRUE(colorNear(pixelAt(80, 90), Color4B{0, 0, 0, 255}, 0)) << "nothing outside its 40 points";
}

TEST_F(RenderTextureTest, OnlyWhatWasDrawnSinceTheLastClearIsShown)
{
    RenderTexture* rt = RenderTexture::create(100, 80);
    ASSERT_NE(rt, nullptr);
    // A reference to the texture's own rectangle, so the later checks see it change without asking
    // again.
    const Rect& content = rt->getTexture()->getContentRect();
    EXPECT_EQ(content.size, Size(0, 0)) << "a new texture is clear";
    rt->drawNode(patch(kRed, 10, 20, 15, 5));
    rt->drawNode(patch(kGreen, 60, 30, 10, 10));
    // The smallest rectangle round both stamps: x 10 to 25, y 20 to 25 and x 60 to 70, y 30 to 40
    // make 60 x 20 from (10, 20).
    EXPECT_EQ(content, Rect(10, 20, 60, 20)) << "both stamps, rows counted from the bottom";

    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    scene->addChild(patch(kBlue, 0, 0, kWidth, kHeight));
    rt->setAnchorPoint(Vec2::zero());
    scene->addChild(rt);
    frame();
    EXPECT_TRUE(colorNear(pixelAt(12, 22), kRed, 0));
    EXPECT_TRUE(colorNear(pixelAt(65, 35), kGreen, 0));
    EXPECT_TRUE(colorNear(pixelAt(40, 30), kBlue, 0)) << "clear parts show what is below";

    rt->clear(1, 1, 1, 1);
    EXPECT_EQ(content, Rect(0, 0, 100, 80)) << "an opaque clear fills it all";
    frame();
    EXPECT_TRUE(colorNear(pixelAt(95, 75), kWhite, 0));
    rt->clear(0, 0, 0, 0);
    EXPECT_EQ(content.size, Size(0, 0));
    frame();
    EXPECT_TRUE(colorNear(pixelAt(95, 75), kBlue, 0));
}

TEST_F(RenderTextureTest, AsSharpAsADenseScreen)
{
    // Two pixels per point: 40 x 20 points are 80 x 40 pixels, drawn and shown in points.
    Director::getInstance()->setFrameSize(kWidth * 2, kHeight * 2);
    // Created after the frame size changes, since the number of pixels follows the density of the
    // screen.
    RenderTexture* rt = RenderTexture::create(40, 20);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->getPixelsWide(), 80);
    EXPECT_EQ(rt->getPixelsHigh(), 40);
    rt->drawNode(patch(kRed, 0, 0, 20, 20));
    Image* image = rt->makeImage();
    ASSERT_NE(image, nullptr);
    // The 20-point patch fills pixel columns 0 to 39, so these two neighbours catch a border that
    // is one pixel off.
    EXPECT_TRUE(colorNear(image->getPixel(39, 20), kRed, 0));
    EXPECT_TRUE(colorNear(image->getPixel(40, 20), kClear, 0));
    EXPECT_EQ(rt->getSprite()->getBoundingBox().size, Size(40, 20));
}

TEST_F(RenderTextureTest, StampsOfOnePassGoOutInOneDrawCall)
{
    RenderTexture* rt = RenderTexture::create(100, 100);
    ASSERT_NE(rt, nullptr);
    Sprite* pen = Sprite::createWithTexture(solidTexture(4, 4, kWhite));
    pen->setOpacity(8);
    pen->setBlendFunc(BlendFunc{GL_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    Renderer* renderer = Director::getInstance()->getRenderer();
    // Sends out what earlier drawing left waiting, so the difference counted below comes from this
    // pass alone.
    renderer->flush();
    unsigned int before = renderer->getPendingDrawCalls();
    rt->begin();
    for (int i = 0; i < 500; ++i) {
        // One pen is moved about instead of making 500; its texture and blend stay the same, which
        // is what lets the stamps share a batch.
        pen->setPosition(Vec2(static_cast<float>(i % 100), static_cast<float>(i / 5)));
        rt->drawNode(pen);
    }
    rt->end();
    EXPECT_EQ(renderer->getPendingDrawCalls() - before, 1u);
}

struct SaveCase {
    const char* file;
    int tolerance; // JPEG is lossy
};

TEST_F(RenderTextureTest, SavedFilesDecodeToTheDrawnColours)
{
    fs::path dir = fs::path(::testing::TempDir()) / "mellivo-rt-save";
    // Clears what an earlier, broken-off run may have left, so that a stale file cannot pass for a
    // new one.
    fs::remove_all(dir);
    fs::create_directories(dir);
    FileUtils::getInstance()->setWritablePath(dir.string() + "/");
    RenderTexture* rt = halves(64, 32);
    ASSERT_NE(rt, nullptr);

    for (const SaveCase& c : {SaveCase{"shot.jpg", 12}, SaveCase{"shot.png", 0}}) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(rt->saveToFile(c.file));
        SDL_Surface* loaded = IMG_Load((dir / c.file).c_str());
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        // In this format the bytes lie as red, green, blue, alpha in memory on a little-endian
        // machine, which the lambda below relies on.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(rgba, nullptr);
        EXPECT_EQ(rgba->w, 64);
        EXPECT_EQ(rgba->h, 32);
        auto at = [rgba](int x, int y) {
            // The pitch is the length of a row in bytes and may exceed 4 x 64, so rows are not
            // stepped by width.
            const auto* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
            return Color4B{p[0], p[1], p[2], p[3]};
        };
        // Both probes keep away from the border at x = 32, where JPEG may mix the two colours.
        EXPECT_TRUE(colorNear(at(10, 16), kRed, c.tolerance));
        EXPECT_TRUE(colorNear(at(54, 16), kGreen, c.tolerance));
        SDL_FreeSurface(rgba);
    }

    // A folder that is not there: a clear failure, no file, nothing left behind.
    size_t mark = LogRing::mark();
    EXPECT_FALSE(rt->saveToFile((dir / "missing" / "shot.jpg").string()));
    EXPECT_TRUE(LogRing::containsSince(mark, "cannot write"));
    // The failed save must not create the folder either.
    EXPECT_FALSE(fs::exists(dir / "missing"));
    fs::remove_all(dir);
}

// On leaves the render texture as created, Off uses its setter, and TakenOffNotifications removes
// it by hand as observer of the two platform events.
enum class Keep { On, Off, TakenOffNotifications };

struct LossCase {
    const char* name;
    Keep keep;
    Color4B afterwards;
};

TEST_F(RenderTextureTest, PixelsSurviveALostContextOnlyWhenKept)
{
    const LossCase cases[] = {
        {"kept", Keep::On, kRed},
        {"switched off", Keep::Off, kClear},
        {"taken off the platform notifications", Keep::TakenOffNotifications, kClear},
    };
    NotificationCenter* center = NotificationCenter::getInstance();
    for (const LossCase& c : cases) {
        SCOPED_TRACE(c.name);
        RenderTexture* rt = halves(32, 16);
        ASSERT_NE(rt, nullptr);
        if (c.keep == Keep::Off) {
            rt->setKeepsPixelsAcrossBackground(false);
        } else if (c.keep == Keep::TakenOffNotifications) {
            center->removeObserver(rt, "event_come_to_background");
            center->removeObserver(rt, "event_come_to_foreground");
        }
        // The order matters: the pixels can be saved only while the old context lives and put back
        // only once the new one exists.
        center->post("event_come_to_background");
        ASSERT_TRUE(test::recreateGLContext());
        center->post("event_come_to_foreground");

        Image* image = rt->makeImage();
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(colorNear(image->getPixel(4, 8), c.afterwards, 0));
        // If the left half is lost so is the right, so a clear expectation holds for both.
        Color4B right = c.afterwards.a == 0 ? kClear : kGreen;
        EXPECT_TRUE(colorNear(image->getPixel(28, 8), right, 0));

        // Drawing goes on in the new context either way.
        rt->drawNode(patch(kBlue, 0, 0, 8, 16));
        image = rt->makeImage();
        EXPECT_TRUE(colorNear(image->getPixel(4, 8), kBlue, 0));
    }
}

} // namespace
} // namespace engine
