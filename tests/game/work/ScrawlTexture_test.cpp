/*
 * Paints strokes and prints sprites on a ScrawlTexture and judges the result by reading its pixels
 * back through makeImage. The stamp-counting tests swap the pen's texture for one white pixel and
 * blend additively, so a pixel's alpha tells how many stamps landed on it. The blending test uses
 * a larger blue pen over a red patch instead, and the rest look at the pen's settings, the pending
 * draw calls or the log. Wherever the brush blend is meant to reach the pen it is set before
 * setUpPen, because the pen takes it over at that moment.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <vector>

#include "Classes/Component/ScrawlTexture.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "support/EngineTestSupport.h"

namespace {

using namespace engine;
using test::colorNear;
using test::solidTexture;

constexpr Color4B kClear{0, 0, 0, 0};
constexpr Color4B kRed{255, 0, 0, 255};
// Source and destination are summed unscaled, so overlapping stamps add up instead of hiding one
// another.
constexpr BlendFunc kAdd{GL_ONE, GL_ONE};
// The stamp is weighted by the alpha already on the canvas: where that is 0 it contributes
// nothing, and transparent parts stay transparent.
constexpr BlendFunc kBoard{GL_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
// Bounds what marks can count: 26 stamps clamp at 255 and still read (255 + 5) / 10 = 26, but any
// further stamp on that pixel would read 26 as well.
constexpr int kStampAlpha = 10;

class ScrawlTextureTest : public test::GLTest {
protected:
    void SetUp() override
    {
        test::GLTest::SetUp();
        FileUtils::getInstance()->setAssetRoot(MELLIVO_ASSET_DIR);
    }
    // A canvas whose pen covers exactly one pixel; each stamp adds kStampAlpha (additive blend).
    ScrawlTexture* countingCanvas()
    {
        ScrawlTexture* canvas = ScrawlTexture::create(60, 40);
        // Must come before setUpPen; a blend set afterwards would not reach the pen and the stamps
        // would no longer add up.
        canvas->setPenBrushBlendFunc(kAdd);
        canvas->setUpPen(kBrushTypeBrush, "UI/solid_32.png", 1.0f);
        // The picture file only serves to get a pen made; at scale 1 this texture makes each stamp
        // a single pixel.
        canvas->getPen()->setTexture(solidTexture(1, 1, Color4B{255, 255, 255, 255}));
        // setUpPen leaves the pen black; white lets the texture's own colour through unchanged.
        canvas->setPenColor(Color3B::white());
        canvas->setPenOpacity(kStampAlpha);
        canvas->setAllowPaint(true);
        return canvas;
    }
    // Pixels whose alpha is not zero, as (x, y from the bottom) and the stamps they hold.
    struct Mark {
        int x, y, stamps;
        bool operator==(const Mark&) const = default;
    };
    // Scans from the bottom row up and from left to right, so expected lists have to follow that
    // order: (20, 20) comes before (21, 21).
    static std::vector<Mark> marks(ScrawlTexture* canvas)
    {
        std::vector<Mark> found;
        Image* image = canvas->makeImage();
        for (int y = 0; y < image->getHeight(); ++y) {
            for (int x = 0; x < image->getWidth(); ++x) {
                // Image rows count from the top while strokes count from the bottom: on a canvas
                // 40 high, y = 10 is read from row 29.
                int a = image->getPixel(x, image->getHeight() - 1 - y).a;
                if (a != 0) {
                    // Adding half a stamp rounds to the nearest count, so alpha 9, 10 and 11 all
                    // give 1. A faint alpha below 5 gives a mark with 0 stamps, which still fails
                    // the comparison.
                    found.push_back({x, y, (a + kStampAlpha / 2) / kStampAlpha});
                }
            }
        }
        return found;
    }
    // A sprite of one colour whose lower-left corner sits at the point.
    static Sprite* patch(const Color4B& color, float x, float y, int w, int h)
    {
        Sprite* sprite = Sprite::createWithTexture(solidTexture(w, h, color));
        sprite->setAnchorPoint(Vec2::zero());
        sprite->setPosition(Vec2(x, y));
        return sprite;
    }
};

struct StrokeCase {
    const char* name;
    Vec2 from, to;
    std::vector<std::pair<int, int>> stamped; // pixels (x, y), one stamp each
};

// A stroke gives as many stamps as its length has whole points, beginning at the start and leaving
// the end to the next stroke. From 20.5 to 30.5 that is ten stamps, the last at 29.5; a length of
// 0.6 gives none.
TEST_F(ScrawlTextureTest, OneStampPerWholePointFromTheStartOn)
{
    // Pixel centres are at .5: a stamp at (20.5, 10.5) covers exactly pixel (20, 10).
    const StrokeCase cases[] = {
        {"ten points along x",
         {20.5f, 10.5f},
         {30.5f, 10.5f},
         {{20, 10}, {21, 10}, {22, 10}, {23, 10}, {24, 10}, {25, 10}, {26, 10}, {27, 10}, {28, 10}, {29, 10}}},
        {"shorter than a point", {20.5f, 10.5f}, {21.1f, 10.5f}, {}},
        {"no movement", {20.5f, 10.5f}, {20.5f, 10.5f}, {}},
        {"a point that is not a number", {20.5f, 10.5f}, {std::nanf(""), 10.5f}, {}},
        // 1.5 across, 2 up: 2.5 long; stamps at the start and at 0.4 of the way, (21.1, 21.3).
        {"diagonal of 2.5", {20.5f, 20.5f}, {22.0f, 22.5f}, {{20, 20}, {21, 21}}},
    };
    for (const StrokeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScrawlTexture* canvas = countingCanvas();
        ASSERT_NE(canvas, nullptr);
        canvas->paint(c.from, c.to);
        std::vector<Mark> expected;
        for (auto [x, y] : c.stamped) {
            expected.push_back({x, y, 1});
        }
        EXPECT_EQ(marks(canvas), expected);
    }
}

TEST_F(ScrawlTextureTest, ASlowStrokeOfManySmallMovesStampsEveryWholePointOnce)
{
    // A finger's moves, each going on from where the last one said the next stamp is due.
    const float steps[] = {0.25f, 0.5f, 0.9f, 1.3f, 10.0f};
    for (float step : steps) {
        SCOPED_TRACE(step);
        ScrawlTexture* canvas = countingCanvas();
        ASSERT_NE(canvas, nullptr);
        Vec2 next(20.5f, 10.5f);
        for (float x = 20.5f; x < 30.5f;) {
            // Cuts the last move off at the end, so that each step size covers the same ten
            // points: steps of 1.3 would otherwise go from 29.6 to 30.9.
            x = std::min(x + step, 30.5f);
            next = canvas->paint(next, Vec2(x, 10.5f));
        }
        EXPECT_NEAR(next.x, 30.5f, 0.001f) << "the next stamp is due at the end";
        std::vector<Mark> expected;
        for (int x = 20; x < 30; ++x) {
            expected.push_back({x, 10, 1});
        }
        EXPECT_EQ(marks(canvas), expected);
    }
}

TEST_F(ScrawlTextureTest, NothingIsPaintedWhileNotAllowedOrWithoutAPen)
{
    ScrawlTexture* canvas = countingCanvas();
    ASSERT_NE(canvas, nullptr);
    canvas->setAllowPaint(false);
    canvas->paint(Vec2(5, 5), Vec2(50, 30));
    EXPECT_TRUE(marks(canvas).empty());

    ScrawlTexture* penless = ScrawlTexture::create(60, 40);
    ASSERT_NE(penless, nullptr);
    penless->setAllowPaint(true);
    // Taken after the canvas is made, so that only lines logged from here on can satisfy the two
    // log checks.
    size_t mark = LogRing::mark();
    penless->paint(Vec2(5, 5), Vec2(50, 30));
    penless->setPenOpacity(3);
    EXPECT_TRUE(marks(penless).empty());
    EXPECT_TRUE(LogRing::containsSince(mark, "Assert failed: m_pPen should be setup first."));
    EXPECT_TRUE(LogRing::containsSince(mark, "Assert failed: m_pPen can not be NULL."));
}

TEST_F(ScrawlTextureTest, AStrokeIsOneDrawCallWhateverItsLength)
{
    ScrawlTexture* canvas = countingCanvas();
    ASSERT_NE(canvas, nullptr);
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->flush();
    for (float length : {3.0f, 45.0f}) {
        // Only the difference counts, since the first stroke's call may still be pending when the
        // second is painted. The strokes are about 28 and 53 points long, so one call per stamp
        // would show at once.
        unsigned int before = renderer->getPendingDrawCalls();
        canvas->paint(Vec2(2, 2), Vec2(2 + length, 30));
        EXPECT_EQ(renderer->getPendingDrawCalls() - before, 1u) << length;
    }
}

struct BlendCase {
    const char* name;
    BrushType type;
    BlendFunc brush;
    Color4B onBase;        // where the base is opaque red
    Color4B onTransparent; // beside it
};

// At opacity 128 the stamp adds blue 128 and keeps 127/255 of what lies below, which turns red 255
// into 127 and leaves alpha at 255. On a transparent part the default brush stores blue 128 with
// alpha 128, and the image gives the colour back undimmed as 255. The eraser row passes the same
// blend as the row above it, so its different result comes from the brush type alone.
TEST_F(ScrawlTextureTest, ThePenBlendsAsItsBrushTypeSaysWhenItIsSetUp)
{
    // Opaque blue stamps of opacity 128 across a texture whose left half is opaque red.
    const BlendCase cases[] = {
        {"default brush covers transparent parts",
         kBrushTypeBrush,
         {GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
         {127, 0, 128, 255},
         {0, 0, 255, 128}},
        {"board's brush keeps to the opaque part", kBrushTypeBrush, kBoard, {127, 0, 128, 255}, kClear},
        {"eraser clears", kBrushTypeEraser, kBoard, kClear, kClear},
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScrawlTexture* canvas = ScrawlTexture::create(40, 20);
        ASSERT_NE(canvas, nullptr);
        // Covers x 0 to 19 and leaves the right half of the canvas transparent.
        canvas->paintTexture(patch(kRed, 0, 0, 20, 20));
        canvas->setPenBrushBlendFunc(c.brush);
        canvas->setUpPen(c.type, "UI/solid_32.png", 1.0f);
        canvas->getPen()->setTexture(solidTexture(4, 4, Color4B{0, 0, 255, 255}));
        canvas->setPenColor(Color3B::white());
        canvas->setPenOpacity(128);
        canvas->setAllowPaint(true);
        // One stamp each (a stroke of one point), 4 x 4 pixels round its point.
        canvas->paint(Vec2(12, 10), Vec2(13, 10));
        // This stamp covers x 25 to 28, well clear of the red half, while the first one covers 10
        // to 13; pixel 5 is touched by neither.
        canvas->paint(Vec2(27, 10), Vec2(28, 10));
        Image* image = canvas->makeImage();
        EXPECT_TRUE(colorNear(image->getPixel(12, 10), c.onBase, 2));
        EXPECT_TRUE(colorNear(image->getPixel(27, 10), c.onTransparent, 2));
        EXPECT_TRUE(colorNear(image->getPixel(5, 10), kRed, 0)) << "unstamped";
    }
}

TEST_F(ScrawlTextureTest, ABlendSetAfterThePenHasNoEffectOnIt)
{
    ScrawlTexture* canvas = ScrawlTexture::create(40, 20);
    ASSERT_NE(canvas, nullptr);
    canvas->setUpPen(kBrushTypeBrush, "UI/solid_32.png", 0.5f);
    canvas->setPenBrushBlendFunc(kBoard);
    // The default blend was taken over in setUpPen, so the later call leaves the pen alone.
    EXPECT_EQ(canvas->getPen()->getBlendFunc(), (BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(canvas->getPen()->getColor(), Color3B::black());
    EXPECT_FLOAT_EQ(canvas->getPen()->getScale(), 0.5f);
}

TEST_F(ScrawlTextureTest, PrintsASpriteWhereItLiesAndLeavesItAsItWas)
{
    ScrawlTexture* canvas = ScrawlTexture::create(40, 20);
    ASSERT_NE(canvas, nullptr);
    Sprite* outside = patch(kRed, 45, 0, 10, 10);
    canvas->paintTexture(outside);
    Image* image = canvas->makeImage();
    // Pixels are four bytes with alpha last, so starting at 3 and going on by 4 visits the alpha
    // values only.
    for (size_t i = 3; i < image->getData().size(); i += 4) {
        ASSERT_EQ(image->getData()[i], 0) << "pixel " << i / 4;
    }

    Sprite* inside = patch(kRed, 30, 0, 5, 5);
    canvas->paintTexture(inside);
    image = canvas->makeImage();
    // Row 17 from the top is y = 2 from the bottom, inside the patch, which covers x 30 to 34 and
    // y 0 to 4; x = 28 lies just beside it.
    EXPECT_TRUE(colorNear(image->getPixel(32, 17), kRed, 0));
    EXPECT_TRUE(colorNear(image->getPixel(28, 17), kClear, 0));
    // Printing must not leave the sprite attached to the canvas or moved, as the caller may go on
    // using it.
    EXPECT_EQ(inside->getParent(), nullptr);
    EXPECT_EQ(inside->getPosition(), Vec2(30, 0));
}

} // namespace
