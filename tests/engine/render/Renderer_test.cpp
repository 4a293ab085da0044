/*
 * Draws small scenes and checks single pixels of the screen against colours worked out by hand.
 * Most tests build sprites through add(), call frame() and then probe with pixelAt(), whose origin
 * is the lower left; a changed node shows only after the next frame(). The scissor and render
 * target tests call the renderer themselves between beginFrame() and endFrame(). The others cover
 * order, blending, draw call counts, pictures from files and the return of textures after the GL
 * context is replaced.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/EngineTestSupport.h"

namespace engine {
namespace {

using test::colorNear;

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kBlack{0, 0, 0, 255};
constexpr Color4B kWhite{255, 255, 255, 255};

// A texture of one colour.
Texture2D* solid(int w, int h, Color4B c)
{
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    return Texture2D::createWithPixels(px.data(), w, h);
}

// Top half `top`, bottom half `bottom` (rows are given top first).
Texture2D* twoBands(int w, int h, Color4B top, Color4B bottom)
{
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // With an odd height the bottom band gets the spare row: h = 5 gives two rows of top
            // and three of bottom.
            Color4B c = y < h / 2 ? top : bottom;
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    return Texture2D::createWithPixels(px.data(), w, h);
}

class RendererTest : public test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    // The point is where the sprite's centre goes, as a new sprite is anchored there. The sprite
    // is returned so that callers can go on changing it before frame().
    Sprite* add(Texture2D* texture, Vec2 at)
    {
        Sprite* s = Sprite::createWithTexture(texture);
        s->setPosition(at);
        scene->addChild(s);
        return s;
    }
    Scene* scene = nullptr;
};

TEST_F(RendererTest, SpriteLandsWhereItsTransformPutsIt)
{
    // 40 x 10, turned a quarter clockwise about its centre: 10 wide, 40 high.
    Sprite* bar = add(solid(40, 10, kRed), {80, 60});
    // The bar now covers x 75 to 85 and y 40 to 80. The probes at x = 92 and 68 lay inside the
    // unturned bar, x 60 to 100, so they catch a missing turn.
    bar->setRotation(90);
    frame();
    EXPECT_TRUE(colorNear(pixelAt(80, 60), kRed, 0));
    EXPECT_TRUE(colorNear(pixelAt(80, 78), kRed, 0));
    EXPECT_TRUE(colorNear(pixelAt(80, 42), kRed, 0));
    EXPECT_TRUE(colorNear(pixelAt(92, 60), kBlack, 0));
    EXPECT_TRUE(colorNear(pixelAt(68, 60), kBlack, 0));

    // Scale about the anchor, then the anchor moved to the lower-left corner.
    bar->setRotation(0);
    bar->setScale(2.0f, 0.5f);
    // Now 80 x 5 with its lower-left corner at (80, 60): x 80 to 160, y 60 to 65. The probes sit
    // just inside and just outside these sides.
    bar->setAnchorPoint({0, 0});
    frame();
    EXPECT_TRUE(colorNear(pixelAt(81, 61), kRed, 0));
    EXPECT_TRUE(colorNear(pixelAt(158, 63), kRed, 0));
    EXPECT_TRUE(colorNear(pixelAt(81, 66), kBlack, 0));
    EXPECT_TRUE(colorNear(pixelAt(79, 61), kBlack, 0));
}

TEST_F(RendererTest, RotatedScaledTintedHalfTransparentSpriteTogether)
{
    // 40 x 10 scaled (1.5, 2) is 60 x 20; a quarter turn makes it 20 wide and 60 high around
    // (80, 60). White tinted orange at half opacity over black.
    Sprite* s = add(solid(40, 10, kWhite), {80, 60});
    s->setScale(1.5f, 2.0f);
    s->setRotation(90);
    s->setColor({255, 128, 0});
    s->setOpacity(128);
    frame();
    // Orange times 128 / 255 over black: 255 gives 128, 128 gives 64, 0 stays 0. The black
    // background is opaque, so alpha ends at 255.
    const Color4B shaded{128, 64, 0, 255};
    struct Probe {
        float x, y;
        Color4B expected;
    };
    // The first five lie within x 70 to 90 and y 30 to 90, the others beyond. (100, 60) would be
    // covered if the 60 x 20 bar had not been turned.
    const Probe probes[] = {
        {80, 60, shaded}, {80, 88, shaded}, {80, 32, shaded}, {88, 60, shaded}, {72, 60, shaded},
        {80, 92, kBlack}, {80, 28, kBlack}, {92, 60, kBlack}, {68, 60, kBlack}, {100, 60, kBlack},
    };
    for (const Probe& p : probes) {
        EXPECT_TRUE(colorNear(pixelAt(p.x, p.y), p.expected, 2)) << p.x << ", " << p.y;
    }
}

TEST_F(RendererTest, RotationIsClockwiseAndPicturesAreUpright)
{
    // Red on top, blue below. Upright first, then turned 90 degrees clockwise: red on the right.
    Sprite* s = add(twoBands(20, 20, kRed, kBlue), {80, 60});
    frame();
    EXPECT_TRUE(colorNear(pixelAt(80, 65), kRed, 0));
    EXPECT_TRUE(colorNear(pixelAt(80, 55), kBlue, 0));
    s->setRotation(90);
    frame();
    EXPECT_TRUE(colorNear(pixelAt(85, 60), kRed, 0));
    EXPECT_TRUE(colorNear(pixelAt(75, 60), kBlue, 0));
    s->setRotation(0);
    s->setFlippedY(true);
    frame();
    EXPECT_TRUE(colorNear(pixelAt(80, 65), kBlue, 0));
}

TEST_F(RendererTest, OpacityTintAndCascadeBlendOverTheBackground)
{
    Sprite* s = add(solid(20, 20, kWhite), {40, 60});
    s->setOpacity(128);
    Sprite* tinted = add(solid(20, 20, kWhite), {80, 60});
    tinted->setColor({255, 128, 0});
    // A half-transparent picture: premultiplied on upload, so it darkens, never brightens.
    add(solid(20, 20, Color4B{255, 0, 0, 128}), {120, 60});
    frame();
    // White at opacity 128 over black gives 255 x 128 / 255 = 128. The tinted sprite is opaque and
    // shows its tint; the half-transparent red picture gives 128 as well, not 255.
    EXPECT_TRUE(colorNear(pixelAt(40, 60), Color4B{128, 128, 128, 255}, 2));
    EXPECT_TRUE(colorNear(pixelAt(80, 60), Color4B{255, 128, 0, 255}, 2));
    EXPECT_TRUE(colorNear(pixelAt(120, 60), Color4B{128, 0, 0, 255}, 2));

    // A cascading parent halves its child's opacity; a non-cascading one does not.
    Node* parent = Node::create();
    parent->setOpacity(128);
    parent->setCascadeOpacityEnabled(true);
    scene->addChild(parent);
    Sprite* child = Sprite::createWithTexture(solid(10, 10, kWhite));
    child->setPosition(20, 20);
    parent->addChild(child);
    frame();
    EXPECT_TRUE(colorNear(pixelAt(20, 20), Color4B{128, 128, 128, 255}, 2));
    // Without the cascade the child keeps its own full opacity although the parent's is still 128.
    parent->setCascadeOpacityEnabled(false);
    frame();
    EXPECT_TRUE(colorNear(pixelAt(20, 20), kWhite, 0));
}

TEST_F(RendererTest, PainterOrderDecidesWhatIsOnTop)
{
    // Both have the same z-order at first, so the later one, blue, wins until reorderChild() lifts
    // red to 5.
    Sprite* low = add(solid(20, 20, kRed), {80, 60});
    Sprite* high = add(solid(20, 20, kBlue), {80, 60});
    frame();
    EXPECT_TRUE(colorNear(pixelAt(80, 60), kBlue, 0));
    scene->reorderChild(low, 5);
    frame();
    EXPECT_TRUE(colorNear(pixelAt(80, 60), kRed, 0));
    // A child below zero draws under its parent.
    Sprite* under = Sprite::createWithTexture(solid(40, 40, kWhite));
    under->setPosition(10, 10); // centred on its parent
    high->addChild(under, -1);
    // Red goes beneath, so blue is on top again. The white child is 40 x 40 about (80, 60) and
    // reaches up to y = 80, past blue's edge at 70, so it shows at y = 78.
    scene->reorderChild(low, -5);
    frame();
    EXPECT_TRUE(colorNear(pixelAt(80, 60), kBlue, 0));
    EXPECT_TRUE(colorNear(pixelAt(80, 78), kWhite, 0));
}

TEST_F(RendererTest, DrawCallsFollowRunsOfTextureAndBlend)
{
    // Held by RefPtr, because each case empties the scene and with it the sprites that use the
    // textures.
    RefPtr<Texture2D> a = solid(4, 4, kRed);
    RefPtr<Texture2D> b = solid(4, 4, kBlue);
    struct Case {
        const char* name;
        std::string pattern; // a, b: texture; A: texture a with additive blending
        unsigned int calls;
    };
    // Batches break where texture or blend changes: aaAaa is the runs aa, A and aa, hence 3. The
    // sprites do not overlap, yet ababab is not sorted into two batches; its six runs cost six
    // calls.
    const Case cases[] = {
        {"one texture", "aaaaaaaaaa", 1},
        {"alternating", "ababab", 6},
        {"two runs", "aaabbb", 2},
        {"blend splits a run", "aaAaa", 3},
    };
    for (const Case& c : cases) {
        scene->removeAllChildren();
        for (size_t i = 0; i < c.pattern.size(); ++i) {
            Sprite* s = add(c.pattern[i] == 'b' ? b.get() : a.get(), {10.0f + 5.0f * i, 10});
            if (c.pattern[i] == 'A') {
                s->setBlendFunc(BlendFunc::additive());
            }
        }
        frame();
        EXPECT_EQ(Director::getInstance()->getDrawCalls(), c.calls) << c.name;
        EXPECT_EQ(Director::getInstance()->getQuadCount(), c.pattern.size()) << c.name;
    }
    // Hidden and fully transparent sprites cost nothing.
    scene->removeAllChildren();
    add(a.get(), {10, 10})->setVisible(false);
    add(a.get(), {10, 10})->setOpacity(0);
    frame();
    EXPECT_EQ(Director::getInstance()->getDrawCalls(), 0u);
}

TEST_F(RendererTest, ScissorsClipAndNest)
{
    Renderer* renderer = Director::getInstance()->getRenderer();
    Color4B cover{0, 255, 0, 255};
    RefPtr<Texture2D> texture = solid(kWidth, kHeight, cover);
    renderer->beginFrame(Rect(0, 0, kWidth, kHeight), Rect(0, 0, kWidth, kHeight), Color4F{0, 0, 0, 1});
    // Covers the whole screen, so what the probes see is shaped by the scissors alone. Corners run
    // lower left, lower right, upper left, upper right, with v = 1 at the bottom because picture
    // rows start at the top.
    auto fullQuad = [&](Color4B c) {
        Quad q{};
        const Vec2 corners[4] = {{0, 0}, {kWidth, 0}, {0, kHeight}, {kWidth, kHeight}};
        const float uv[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
        for (int i = 0; i < 4; ++i) {
            q.corners[i] = QuadVertex{corners[i].x, corners[i].y, uv[i][0], uv[i][1], c.r, c.g, c.b, c.a};
        }
        return q;
    };
    renderer->pushScissor(Rect(20, 20, 60, 60));
    renderer->pushScissor(Rect(50, 50, 60, 60)); // only 50..80 is left
    renderer->drawQuad(fullQuad(kWhite), texture.get(), BlendFunc::premultiplied());
    // The quad has to stay clipped even if its batch goes out only in endFrame(), after both
    // scissors are gone.
    renderer->popScissor();
    renderer->popScissor();
    renderer->endFrame();
    // (60, 60) lies in both rectangles, (30, 30) only in the first, (90, 90) only in the second
    // and (10, 10) in neither, so a scissor that replaces the outer one instead of nesting fails.
    EXPECT_TRUE(colorNear(pixelAt(60, 60), cover, 0));
    EXPECT_TRUE(colorNear(pixelAt(30, 30), kBlack, 0));
    EXPECT_TRUE(colorNear(pixelAt(90, 90), kBlack, 0));
    EXPECT_TRUE(colorNear(pixelAt(10, 10), kBlack, 0));
}

TEST_F(RendererTest, RenderTargetsGetTheirOwnViewportAndComeBack)
{
    Renderer* renderer = Director::getInstance()->getRenderer();
    GLuint colour = 0;
    GLuint fbo = 0;
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    // Storage only: its contents are undefined until the clear below.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // The raw GL calls above changed bindings behind the renderer's back, so what it remembers of
    // them must be dropped.
    renderer->invalidateState();

    renderer->beginFrame(Rect(0, 0, kWidth, kHeight), Rect(0, 0, kWidth, kHeight), Color4F{0, 0, 0, 1});
    // Eight pixels show a space of 100 x 100 units, so the 50-unit quad covers 4 x 4 pixels.
    renderer->pushRenderTarget(fbo, Rect(0, 0, 8, 8), Rect(0, 0, 100, 100));
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // The lower-left quarter of the target's 100 x 100 space.
    Quad q{};
    const Vec2 corners[4] = {{0, 0}, {50, 0}, {0, 50}, {50, 50}};
    for (int i = 0; i < 4; ++i) {
        q.corners[i] = QuadVertex{corners[i].x, corners[i].y, 0, 0, 0, 0, 255, 255};
    }
    renderer->drawColorQuad(q, BlendFunc::premultiplied());
    // Read before popRenderTarget(), while the target is still the one read from. The quad drawn
    // just above has to be included.
    std::vector<uint8_t> rows = renderer->readPixels(0, 0, 8, 8);
    renderer->popRenderTarget();
    renderer->endFrame();

    ASSERT_EQ(rows.size(), 8u * 8u * 4u);
    auto at = [&](int x, int rowFromTop) {
        const uint8_t* p = &rows[(static_cast<size_t>(rowFromTop) * 8 + x) * 4];
        return Color4B{p[0], p[1], p[2], p[3]};
    };
    // The quad fills columns 0 to 3 and, counted from the top, rows 4 to 7.
    EXPECT_TRUE(colorNear(at(1, 6), kBlue, 0));               // lower left
    EXPECT_TRUE(colorNear(at(6, 1), Color4B{0, 0, 0, 0}, 0)); // upper right untouched
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &colour);
    // GL may hand the deleted names out again, so the renderer must not take an old binding for a
    // current one.
    renderer->invalidateState();
    frame();
    EXPECT_TRUE(colorNear(pixelAt(10, 10), kBlack, 0)); // the screen again
}

TEST_F(RendererTest, PicturesFromFilesAndMissingPictures)
{
    std::string path = std::string(MELLIVO_BINARY_DIR) + "/renderer_test_bands.png";
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ABGR8888);
    ASSERT_NE(surface, nullptr);
    auto* px = static_cast<uint8_t*>(surface->pixels);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = px + y * surface->pitch + x * 4;
            p[0] = y < 8 ? 255 : 0;
            p[1] = 0;
            p[2] = y < 8 ? 0 : 255;
            p[3] = 255;
        }
    }
    ASSERT_EQ(IMG_SavePNG(surface, path.c_str()), 0);
    SDL_FreeSurface(surface);

    Sprite* picture = Sprite::create(path);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getContentSize(), Size(16, 16));
    picture->setPosition(40, 60);
    scene->addChild(picture);

    // Set before the two failing loads so that earlier messages are not counted. Two tries, one
    // message: the second failure is not logged again.
    size_t mark = LogRing::mark();
    EXPECT_EQ(Sprite::create("no/such/picture.png"), nullptr);
    EXPECT_EQ(Sprite::create("no/such/picture.png"), nullptr);
    EXPECT_EQ(LogRing::countSince(mark, "no/such/picture.png"), 1u);
    Sprite* placeholder = Sprite::createOrPlaceholder("no/such/picture.png");
    ASSERT_NE(placeholder, nullptr);
    placeholder->setPosition(100, 60);
    scene->addChild(placeholder);
    frame();
    EXPECT_TRUE(colorNear(pixelAt(40, 64), kRed, 0));
    EXPECT_TRUE(colorNear(pixelAt(40, 56), kBlue, 0));
    Color4B check = pixelAt(100, 60);
    // The placeholder may show either of two colours at this point, so both are accepted, but not
    // the background.
    EXPECT_TRUE(colorNear(check, Color4B{255, 0, 255, 255}, 0) || colorNear(check, kWhite, 0));
    EXPECT_FALSE(colorNear(check, kBlack, 10));
}

TEST_F(RendererTest, EverythingDrawsAgainAfterTheContextIsRecreated)
{
    std::string path = std::string(MELLIVO_BINARY_DIR) + "/renderer_test_solid.png";
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 255, 0, 255));
    ASSERT_EQ(IMG_SavePNG(surface, path.c_str()), 0);
    SDL_FreeSurface(surface);

    // One texture comes from a file and one from pixels in memory; both must come back with the
    // new context.
    add(TextureCache::getInstance()->addImage(path), {40, 60});
    add(solid(8, 8, kRed), {100, 60});
    frame();
    ASSERT_TRUE(colorNear(pixelAt(40, 60), Color4B{0, 255, 0, 255}, 0));

    // A new context of another size drops every GL name; the director rebuilds them.
    ASSERT_TRUE(test::ensureGL(kWidth + 2, kHeight));
    ASSERT_TRUE(test::ensureGL(kWidth, kHeight));
    frame();
    EXPECT_TRUE(colorNear(pixelAt(40, 60), Color4B{0, 255, 0, 255}, 0));
    EXPECT_TRUE(colorNear(pixelAt(100, 60), kRed, 0));
}

TEST_F(RendererTest, ColourLayerFillsItsRectangle)
{
    LayerColor* layer = LayerColor::create(Color4B{0, 0, 255, 128}, 40, 30);
    layer->setPosition(10, 10);
    scene->addChild(layer);
    frame();
    // The layer's position is its lower-left corner: it covers x 10 to 50 and y 10 to 40. Blue 255
    // at alpha 128 over black gives 128.
    EXPECT_TRUE(colorNear(pixelAt(20, 20), Color4B{0, 0, 128, 255}, 2));
    EXPECT_TRUE(colorNear(pixelAt(60, 20), kBlack, 0));
}

} // namespace
} // namespace engine
