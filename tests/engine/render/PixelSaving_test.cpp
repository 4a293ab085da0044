// Drawing fewer pixels must never change what shows: large pictures go out as cells without their
// empty parts and with their opaque parts unblended, and an opaque quad over the whole screen drops
// what it hides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/ClippingRectNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/EngineTestSupport.h"

namespace engine {
namespace {

using test::colorNear;
using test::solidTexture;

constexpr int kPictureW = 288;
constexpr int kPictureH = 256;

// Straight RGBA with every kind of cell: empty margins and an empty right-hand band, an opaque
// block, and soft alpha everywhere else.
std::vector<uint8_t> pictureRows()
{
    std::vector<uint8_t> px(static_cast<size_t>(kPictureW) * kPictureH * 4);
    for (int y = 0; y < kPictureH; ++y) {
        for (int x = 0; x < kPictureW; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * kPictureW + x) * 4];
            // Columns 256 to 287 wrap round to 0 to 31, which does not matter because everything
            // from column 230 on has zero alpha.
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 128;
            // The empty test comes first and wins: columns 0 to 39 and 230 to 287 and rows 0 to 29
            // get no alpha. The opaque block is then 128 x 96 pixels, columns 64 to 191 and rows
            // 64 to 159.
            if (x < 40 || y < 30 || x >= 230) {
                p[3] = 0;
            } else if (x >= 64 && x < 192 && y >= 64 && y < 160) {
                p[3] = 255;
            } else {
                // Alpha changes by 7 from column to column and by 3 from row to row, modulo 256,
                // so a sample taken one texel off shows. At (100, 40) it is 820 % 256 = 52.
                p[3] = static_cast<uint8_t>((x * 7 + y * 3) % 256);
            }
        }
    }
    return px;
}

// Opaque, every pixel its own colour, so that a pixel dimmed twice or not at all shows.
std::vector<uint8_t> opaqueRows(int width, int height)
{
    std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < rows.size(); i += 4) {
        const size_t p = i / 4;
        rows[i] = static_cast<uint8_t>(p * 7);
        rows[i + 1] = static_cast<uint8_t>(p / width * 5);
        rows[i + 2] = static_cast<uint8_t>(p * 3 + 40);
        rows[i + 3] = 255;
    }
    return rows;
}

// The largest difference of any channel of any pixel; the pictures are of one size.
int worstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int worst = 0;
    for (size_t p = 0; p < a.size() && p < b.size(); ++p) {
        worst = std::max(worst, std::abs(a[p] - b[p]));
    }
    return worst;
}

// The same pixels as a render target's storage: never judged in cells, never taken as opaque.
Texture2D* wholeCopy(const std::vector<uint8_t>& straight)
{
    std::vector<uint8_t> premultiplied = straight;
    for (size_t i = 0; i < premultiplied.size(); i += 4) {
        // Alpha itself stays as it is. Adding 127 rounds to nearest: colour 5 at alpha 128 gives
        // (640 + 127) / 255 = 3, where plain division gives 2. The comparison allows no difference
        // for upright sprites, so this rounding has to agree with the one the ordinary texture
        // gets.
        const unsigned a = premultiplied[i + 3];
        for (size_t c = 0; c < 3; ++c) {
            premultiplied[i + c] = static_cast<uint8_t>((premultiplied[i + c] * a + 127) / 255);
        }
    }
    Texture2D* copy = Texture2D::createRenderTarget(kPictureW, kPictureH);
    copy->keepTargetPixels(std::move(premultiplied));
    return copy;
}

class PixelSavingTest : public test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    std::vector<uint8_t> screen()
    {
        // Drawing comes first, so the renderer's counters read after this call belong to the same
        // frame as the returned pixels.
        frame();
        return Director::getInstance()->getRenderer()->readPixels(0, 0, kWidth, kHeight);
    }
    Scene* scene = nullptr;
};

TEST_F(PixelSavingTest, LargePicturesShowTheSamePixelsAsWhenDrawnWhole)
{
    const std::vector<uint8_t> straight = pictureRows();
    RefPtr<Texture2D> picture = Texture2D::createWithPixels(straight.data(), kPictureW, kPictureH);
    RefPtr<Texture2D> copy = wholeCopy(straight);
    ASSERT_TRUE(picture->hasCoverage());
    ASSERT_FALSE(copy->hasCoverage());
    RefPtr<Texture2D> stripes = solidTexture(kWidth, 8, Color4B{30, 200, 90, 255});

    struct Case {
        const char* name;
        std::function<void(Sprite*)> place;
        bool turned = false;
    };
    const Case cases[] = {
        {"upright, one pixel a point", [](Sprite* s) { s->setPosition(20, 110); }},
        // Under half its size a picture samples its half-size copy, which a render target has not.
        {"scaled down, fractional place",
         [](Sprite* s) {
             s->setPosition(80.3f, 60.6f);
             s->setScale(0.57f);
         }},
        {"scaled up and flipped across",
         [](Sprite* s) {
             s->setPosition(60, 20);
             s->setScale(1.37f);
             s->setFlippedX(true);
         }},
        {"flipped upside down",
         [](Sprite* s) {
             s->setPosition(90, 70);
             s->setScale(0.6f);
             s->setFlippedY(true);
         }},
        {"turned",
         [](Sprite* s) {
             s->setPosition(80, 60);
             s->setScale(0.5f);
             s->setRotation(30);
         },
         true},
        {"half transparent",
         [](Sprite* s) {
             s->setPosition(80, 60);
             s->setScale(0.5f);
             s->setOpacity(128);
         }},
        {"a part of the picture",
         [](Sprite* s) {
             s->setTextureRect(Rect(50, 40, 170, 130));
             s->setPosition(80, 60);
             s->setScale(0.8f);
         }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> shown[2];
        Texture2D* textures[2] = {picture.get(), copy.get()};
        for (int i = 0; i < 2; ++i) {
            scene->removeAllChildren();
            // A background of stripes, so that a wrongly blended or missing pixel shows.
            for (int y = 0; y < kHeight; y += 16) {
                Sprite* band = Sprite::createWithTexture(stripes.get());
                band->setAnchorPoint(Vec2::zero());
                band->setPosition(0, static_cast<float>(y));
                scene->addChild(band);
            }
            Sprite* sprite = Sprite::createWithTexture(textures[i]);
            c.place(sprite);
            scene->addChild(sprite);
            shown[i] = screen();
        }
        ASSERT_EQ(shown[0].size(), shown[1].size());
        // Upright parts sample exactly as the whole; a turned one, with other corners, may round a
        // channel the other way now and then.
        const int worst = worstDifference(shown[0], shown[1]);
        EXPECT_LE(worst, c.turned ? 1 : 0) << c.name;
    }
}

TEST_F(PixelSavingTest, OnePixelATexelSamplesNearestAndOpaqueCellsGoUnblended)
{
    const std::vector<uint8_t> straight = pictureRows();
    RefPtr<Texture2D> picture = Texture2D::createWithPixels(straight.data(), kPictureW, kPictureH);
    RefPtr<Texture2D> solid = solidTexture(64, 32, Color4B{200, 40, 40, 255});
    RefPtr<Texture2D> wide = solidTexture(kWidth, 40, Color4B{40, 200, 40, 255});
    ASSERT_TRUE(picture->hasCoverage());
    struct Row {
        const char* name;
        Texture2D* texture;
        Vec2 position;
        float scale;
        bool texelExact; // every quad of the frame
        bool unblended;  // some quads of the frame
    };
    const Row rows[] = {
        {"large picture, one texel a pixel", picture.get(), {-40, -60}, 1.0f, true, true},
        {"large picture half a pixel off, put on whole pixels", picture.get(), {-40.5f, -60}, 1.0f, true, true},
        {"large picture scaled", picture.get(), {-40, -60}, 0.5f, false, true},
        {"opaque picture, one texel a pixel", solid.get(), {10, 20}, 1.0f, true, true},
        {"opaque picture scaled", solid.get(), {10, 20}, 1.5f, false, true},
        {"small opaque picture off the pixel grid, put on whole pixels",
         solid.get(),
         {10.5f, 20.25f},
         1.0f,
         true,
         true},
        {"opaque backdrop off the pixel grid", wide.get(), {0.5f, -0.25f}, 1.0f, true, true},
    };
    Renderer* renderer = Director::getInstance()->getRenderer();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        scene->removeAllChildren();
        Sprite* sprite = Sprite::createWithTexture(row.texture);
        sprite->setAnchorPoint(Vec2::zero());
        sprite->setPosition(row.position);
        sprite->setScale(row.scale);
        scene->addChild(sprite);
        frame();
        ASSERT_GT(renderer->getQuadCount(), 0u);
        EXPECT_EQ(renderer->getTexelExactQuadCount(), row.texelExact ? renderer->getQuadCount() : 0u);
        EXPECT_EQ(renderer->getUnblendedQuadCount() > 0, row.unblended);
        EXPECT_LT(renderer->getUnblendedQuadCount(), row.texture == picture.get() ? renderer->getQuadCount() : 2u);
    }

    // Off the grid, an opaque backdrop shows its own texels on the nearest whole pixels.
    constexpr int kBandH = 30;
    std::vector<uint8_t> texels(static_cast<size_t>(kWidth) * kBandH * 4, 255);
    for (size_t i = 0; i < texels.size(); i += 4) {
        texels[i] = static_cast<uint8_t>(i / 4 % kWidth * 3);
        texels[i + 1] = static_cast<uint8_t>(i / 4 / kWidth * 8);
    }
    RefPtr<Texture2D> band = Texture2D::createWithPixels(texels.data(), kWidth, kBandH);
    scene->removeAllChildren();
    Sprite* moving = Sprite::createWithTexture(band.get());
    moving->setAnchorPoint(Vec2::zero());
    moving->setPosition(-30.3f, 20.6f); // onto (-30, 21)
    scene->addChild(moving);
    frame();
    for (const auto& [x, row] : {std::pair{30, 0}, {159, 0}, {77, 12}, {30, 29}, {159, 29}}) {
        const uint8_t* t = &texels[static_cast<size_t>(row * kWidth + x) * 4];
        EXPECT_TRUE(colorNear(pixelAt(x - 30 + 0.5f, 21.5f + kBandH - 1 - row), Color4B{t[0], t[1], t[2], 255}, 0))
            << "texel " << x << ", " << row;
    }

    // A panel stretched far beyond its picture: its middle is of one colour and samples as such.
    std::vector<uint8_t> panelRows(30 * 30 * 4, 255);
    for (size_t i = 0; i < panelRows.size(); i += 4) {
        const size_t x = i / 4 % 30;
        panelRows[i] = x < 5 || x >= 25 ? 30 : 200; // darker rims left and right
    }
    RefPtr<Texture2D> panelPicture = Texture2D::createWithPixels(panelRows.data(), 30, 30);
    for (bool plainMiddle : {true, false}) {
        SCOPED_TRACE(plainMiddle ? "plain middle" : "middle with a rim in it");
        scene->removeAllChildren();
        const Rect caps = plainMiddle ? Rect(10, 10, 10, 10) : Rect(3, 10, 24, 10);
        NineSliceSprite* panel = NineSliceSprite::createWithTexture(panelPicture.get(), Rect(0, 0, 30, 30), caps);
        panel->setPreferredSize(Size(120, 90));
        panel->setPosition(80.3f, 60.6f);
        scene->addChild(panel);
        frame();
        // The corners are drawn one texel a pixel, on whole pixels, and the left and right edges'
        // columns are each of one colour, either way; a plain middle and the edges above and below
        // it sample with nearest lookups as well.
        EXPECT_EQ(renderer->getTexelExactQuadCount(), plainMiddle ? 9u : 6u)
            << renderer->getTexelExactQuadCount() << " of " << renderer->getQuadCount();
    }
}

// A picture that takes no pixel's centre on the screen or inside its clipping costs no draw call, and
// one that takes any is drawn.
TEST_F(PixelSavingTest, PicturesThatMissTheScreenOrTheirClippingAreNotSent)
{
    RefPtr<Texture2D> red = solidTexture(20, 10, Color4B{250, 20, 20, 255});
    RefPtr<Texture2D> green = solidTexture(20, 10, Color4B{20, 250, 20, 200});
    struct Row {
        const char* name;
        Vec2 at;      // lower left corner of the green picture (20 x 10 points)
        bool clipped; // inside a clipping rectangle (40, 30) to (100, 80)
        unsigned int calls;
    };
    const Row table[] = {
        {"on the screen", {50, 50}, false, 2},
        {"wholly past the right edge", {kWidth + 1.0f, 50}, false, 1},
        {"ending on the left edge", {-20, 50}, false, 1},
        {"reaching over a pixel's centre onto the screen", {-19.4f, 50}, false, 2},
        {"below the screen", {50, -10}, false, 1},
        {"inside its clipping", {50, 40}, true, 2},
        {"outside its clipping", {110, 40}, true, 1},
        {"ending on its clipping's top", {50, 80}, true, 1},
        {"half in its clipping", {30, 40}, true, 2},
    };
    Renderer* renderer = Director::getInstance()->getRenderer();
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        scene->removeAllChildren();
        Sprite* back = Sprite::createWithTexture(red.get());
        back->setAnchorPoint(Vec2::zero());
        back->setPosition(5, 5);
        scene->addChild(back);
        Sprite* picture = Sprite::createWithTexture(green.get());
        picture->setAnchorPoint(Vec2::zero());
        picture->setPosition(row.at);
        if (row.clipped) {
            ClippingRectNode* clip = ClippingRectNode::create(Rect(40, 30, 60, 50));
            clip->addChild(picture);
            scene->addChild(clip);
        } else {
            scene->addChild(picture);
        }
        const std::vector<uint8_t> shown = screen();
        EXPECT_EQ(renderer->getDrawCalls(), row.calls);
        // What is left out would not have shown: the green shows exactly when it is sent.
        bool green = false;
        for (size_t i = 0; i < shown.size(); i += 4) {
            green = green || shown[i + 1] > 150;
        }
        EXPECT_EQ(green, row.calls == 2);
    }
}

TEST_F(PixelSavingTest, AnOpaqueQuadOverTheWholeScreenDropsWhatItHides)
{
    RefPtr<Texture2D> small = solidTexture(20, 20, Color4B{255, 0, 0, 255});
    RefPtr<Texture2D> cover = solidTexture(kWidth, kHeight, Color4B{0, 0, 255, 255});
    RefPtr<Texture2D> onTop = solidTexture(10, 10, Color4B{255, 255, 0, 255});
    const Color4B blue{0, 0, 255, 255};
    struct Case {
        const char* name;
        std::function<Node*()> makeCover;
        unsigned int drawCalls; // of the five batches: red, green, red, the cover, yellow
        Color4B atCorner;       // the lower-left pixel, under the cover's edge
    };
    const Case cases[] = {
        {"an opaque picture", [&] { return Sprite::createWithTexture(cover.get()); }, 2, blue},
        {"an opaque colour",
         [] {
             return LayerColor::create(Color4B{0, 0, 255, 255});
         },
         2, blue},
        {"seen through",
         [&] {
             Sprite* s = Sprite::createWithTexture(cover.get());
             s->setOpacity(200);
             return s;
         },
         5, Color4B{55, 0, 200, 255}},
        {"a hair short of the edge",
         [&] {
             Sprite* s = Sprite::createWithTexture(cover.get());
             s->setPosition(0.0005f, 0);
             return s;
         },
         2, blue},
        {"one point short",
         [&] {
             Sprite* s = Sprite::createWithTexture(cover.get());
             s->setPosition(1, 0);
             return s;
         },
         5, Color4B{255, 0, 0, 255}},
        {"clipped",
         [&] {
             ClippingRectNode* clip = ClippingRectNode::create(Rect(0, 0, kWidth, kHeight));
             clip->addChild(Sprite::createWithTexture(cover.get()));
             return clip;
         },
         5, blue},
    };
    for (const Case& c : cases) {
        scene->removeAllChildren();
        const Color4B colours[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}};
        for (int i = 0; i < 3; ++i) {
            Sprite* s = Sprite::createWithTexture(i == 1 ? solidTexture(20, 20, colours[1]) : small.get());
            s->setAnchorPoint(Vec2::zero());
            s->setPosition(static_cast<float>(i * 5), 0);
            scene->addChild(s);
        }
        Node* coverNode = c.makeCover();
        if (dynamic_cast<Sprite*>(coverNode) != nullptr) {
            coverNode->setAnchorPoint(Vec2::zero());
        }
        scene->addChild(coverNode);
        Sprite* top = Sprite::createWithTexture(onTop.get());
        top->setPosition(80, 60);
        scene->addChild(top);
        frame();
        EXPECT_EQ(Director::getInstance()->getDrawCalls(), c.drawCalls) << c.name;
        EXPECT_TRUE(colorNear(pixelAt(0.5f, 10.5f), c.atCorner, 1)) << c.name;
        EXPECT_TRUE(colorNear(pixelAt(80, 60), Color4B{255, 255, 0, 255}, 0)) << c.name;
    }
}

// A dimmed backdrop leaves out what an opaque cover hides: the same pixels, fewer blended.
TEST_F(PixelSavingTest, DimmingIsLeftOutUnderAnOpaqueCover)
{
    const std::vector<uint8_t> rows = opaqueRows(kWidth, kHeight);
    RefPtr<Texture2D> backdrop = Texture2D::createWithPixels(rows.data(), kWidth, kHeight);
    // A panel picture: opaque but for its rounded corners and a soft rim of two pixels.
    std::vector<uint8_t> panelRows(30 * 30 * 4);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            uint8_t* px = &panelRows[static_cast<size_t>(y * 30 + x) * 4];
            const int edge = std::min({x, y, 29 - x, 29 - y});
            const bool corner = std::min(x, 29 - x) + std::min(y, 29 - y) < 6;
            px[0] = 240;
            px[1] = static_cast<uint8_t>(100 + x);
            px[2] = 60;
            px[3] = corner ? 0 : edge < 2 ? 120 : 255;
        }
    }
    RefPtr<Texture2D> panelPicture = Texture2D::createWithPixels(panelRows.data(), 30, 30);
    RefPtr<Texture2D> opaque = solidTexture(40, 30, Color4B{20, 200, 90, 255});
    RefPtr<Texture2D> wideOpaque = solidTexture(kWidth, 30, Color4B{200, 20, 90, 255});
    const std::vector<uint8_t> straight = pictureRows();
    RefPtr<Texture2D> large = Texture2D::createWithPixels(straight.data(), kPictureW, kPictureH);

    struct Row {
        const char* name;
        std::function<Node*()> make;
        bool sibling; // the cover is the dim's sibling, else its child
        bool before;  // the sibling is drawn before the dim
        bool saves;
    };
    const auto panel = [&] {
        NineSliceSprite* s =
            NineSliceSprite::createWithTexture(panelPicture.get(), Rect(0, 0, 30, 30), Rect(10, 10, 10, 10));
        s->setPreferredSize(Size(90, 60));
        s->setPosition(80.3f, 60.6f);
        return static_cast<Node*>(s);
    };
    const auto sprite = [&](Texture2D* texture, float scale, float turn, uint8_t opacity) {
        return [=] {
            Sprite* s = Sprite::createWithTexture(texture);
            s->setPosition(70.5f, 50.25f);
            s->setScale(scale);
            s->setRotation(turn);
            s->setOpacity(opacity);
            return static_cast<Node*>(s);
        };
    };
    const Row table[] = {
        {"a panel above the dim", panel, false, false, true},
        {"an opaque picture, scaled, at a fraction", sprite(opaque.get(), 1.3f, 0, 255), false, false, true},
        {"a picture's opaque cells", sprite(large.get(), 0.5f, 0, 255), false, false, true},
        {"a sibling drawn after", sprite(opaque.get(), 1.0f, 0, 255), true, false, true},
        {"a cover as wide as the screen, put onto whole pixels",
         [&] {
             Sprite* s = Sprite::createWithTexture(wideOpaque.get());
             s->setAnchorPoint(Vec2::zero());
             s->setPosition(0.5f, 40.5f);
             return static_cast<Node*>(s);
         },
         false, false, true},
        {"a sibling drawn before", sprite(opaque.get(), 1.0f, 0, 255), true, true, false},
        {"a turned cover", sprite(opaque.get(), 1.0f, 20, 255), false, false, false},
        {"a half transparent cover", sprite(opaque.get(), 1.0f, 0, 128), false, false, false},
    };
    Renderer* renderer = Director::getInstance()->getRenderer();
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> shown[2];
        double blended[2] = {};
        for (int cut = 0; cut < 2; ++cut) {
            scene->removeAllChildren();
            Sprite* back = Sprite::createWithTexture(backdrop.get());
            back->setAnchorPoint(Vec2::zero());
            back->setPosition(0, 1); // the clear shows below it: the dim is drawn, not taken on
            scene->addChild(back);
            Node* cover = row.make();
            LayerColor* dim = LayerColor::create(Color4B{0, 0, 0, 150});
            if (!row.sibling) {
                dim->addChild(cover);
            } else if (row.before) {
                scene->addChild(cover);
            }
            scene->addChild(dim);
            if (row.sibling && !row.before) {
                scene->addChild(cover);
            }
            dim->setCutOut(cut == 1 ? cover : nullptr);
            shown[cut] = screen();
            blended[cut] = renderer->getBlendedPixels();
        }
        ASSERT_EQ(shown[0].size(), shown[1].size());
        const int worst = worstDifference(shown[0], shown[1]);
        EXPECT_EQ(worst, 0);
        if (row.saves) {
            EXPECT_LT(blended[1], blended[0] - 300.0);
        } else {
            EXPECT_DOUBLE_EQ(blended[1], blended[0]);
        }
    }
}

// A black dim over a screen whose every pixel comes from one opaque quad is had by darkening those
// quads, with no layer blended over every pixel: the same pixels. What it cannot stand for (blended
// pictures below, whose rounding would come in another order) is dimmed as before.
TEST_F(PixelSavingTest, ABlackDimDarkensWhatIsBelowInsteadOfBlendingOverIt)
{
    const std::vector<uint8_t> rows = opaqueRows(kPictureW, kPictureH);
    RefPtr<Texture2D> patterned = Texture2D::createWithPixels(rows.data(), kPictureW, kPictureH);
    RefPtr<Texture2D> opaque = solidTexture(kWidth, kHeight, Color4B{200, 120, 30, 255});
    const std::vector<uint8_t> straight = pictureRows();
    RefPtr<Texture2D> soft = Texture2D::createWithPixels(straight.data(), kPictureW, kPictureH);
    struct Row {
        const char* name;
        Color4B dim;
        float backdropY; // 0 fills the screen
        bool softBelow;  // a half transparent picture below as well
        float dimWidth;  // of the screen
        bool darkens;
    };
    const Row table[] = {
        {"opaque pictures, a tint and a colour below", Color4B{0, 0, 0, 150}, 0, false, 1.0f, true},
        {"a faint dim", Color4B{0, 0, 0, 3}, 0, false, 1.0f, true},
        {"a soft picture below", Color4B{0, 0, 0, 150}, 0, true, 1.0f, false},
        {"the clear showing below", Color4B{0, 0, 0, 150}, 1, false, 1.0f, false},
        {"a dark red dim", Color4B{60, 0, 0, 150}, 0, false, 1.0f, false},
        {"a dim over part of the screen", Color4B{0, 0, 0, 150}, 0, false, 0.5f, false},
    };
    Renderer* renderer = Director::getInstance()->getRenderer();
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> shown[2];
        double blended[2] = {};
        // The reference clips the dim to the whole screen: clipped, it is blended as it always was.
        for (int clipped = 0; clipped < 2; ++clipped) {
            scene->removeAllChildren();
            Sprite* back = Sprite::createWithTexture(opaque.get());
            back->setAnchorPoint(Vec2::zero());
            back->setPosition(0, row.backdropY);
            scene->addChild(back);
            Sprite* picture = Sprite::createWithTexture(patterned.get());
            picture->setScale(0.6f);
            picture->setPosition(60.3f, 70.6f);
            scene->addChild(picture);
            Sprite* tinted = Sprite::createWithTexture(patterned.get());
            tinted->setScale(0.55f);
            tinted->setRotation(15.0f);
            tinted->setPosition(110, 40);
            tinted->setColor(Color3B{255, 120, 40});
            scene->addChild(tinted);
            scene->addChild(LayerColor::create(Color4B{30, 200, 90, 255}, 50, 40));
            if (row.softBelow) {
                Sprite* s = Sprite::createWithTexture(soft.get());
                s->setScale(0.6f);
                s->setPosition(90, 60);
                scene->addChild(s);
            }
            LayerColor* dim = LayerColor::create(row.dim, kWidth * row.dimWidth, kHeight);
            if (clipped == 1) {
                ClippingRectNode* clip = ClippingRectNode::create(Rect(0, 0, kWidth, kHeight));
                clip->addChild(dim);
                scene->addChild(clip);
            } else {
                scene->addChild(dim);
            }
            shown[clipped] = screen();
            blended[clipped] = renderer->getBlendedPixels();
        }
        ASSERT_EQ(shown[0].size(), shown[1].size());
        const int worst = worstDifference(shown[0], shown[1]);
        const double screenArea = static_cast<double>(kWidth) * kHeight;
        if (row.darkens) {
            EXPECT_LE(worst, 1);
            EXPECT_DOUBLE_EQ(blended[0], blended[1] - screenArea);
        } else {
            EXPECT_EQ(worst, 0);
            EXPECT_DOUBLE_EQ(blended[0], blended[1]);
        }
    }
}

// What was drawn before a dimmed backdrop under its opaque cover is not sent at all, and an opaque
// picture at one texel a pixel goes out around the cover: the same pixels, fewer sent.
TEST_F(PixelSavingTest, WhatTheCoverWillHideIsNotDrawnBeforeIt)
{
    const std::vector<uint8_t> rows = opaqueRows(kWidth, kHeight);
    RefPtr<Texture2D> backdrop = Texture2D::createWithPixels(rows.data(), kWidth, kHeight);
    RefPtr<Texture2D> item = solidTexture(10, 10, Color4B{250, 200, 20, 255});
    RefPtr<Texture2D> coverPicture = solidTexture(40, 30, Color4B{20, 90, 200, 255});
    const Vec2 coverAt(60, 50);
    // The dim leaves out the cover's area.
    const Rect hole(60, 50, 40, 30);
    constexpr double kItemArea = 100.0;

    struct Row {
        const char* name;
        float backdropScale; // 1: one texel a pixel
        Vec2 item;           // the lower left of a half transparent square; none when negative
        float itemTurn;
        double blendedSaved;   // beyond the dim's own hole
        double unblendedSaved; // of the backdrop
    };
    const Row table[] = {
        {"a backdrop at one texel a pixel", 1.0f, {-1, -1}, 0, 0, 40 * 30},
        {"a scaled backdrop stays whole", 1.02f, {-1, -1}, 0, 0, 0},
        {"a picture wholly under the cover", 1.0f, {70.5f, 55.25f}, 0, kItemArea, 40 * 30},
        {"a turned picture under the cover", 1.0f, {75, 60}, 30, kItemArea, 40 * 30},
        {"a picture reaching out from under it", 1.02f, {95, 60}, 0, 0, 0},
        {"a picture touching its edge from inside", 1.02f, {89.5f, 69.5f}, 0, kItemArea, 0},
    };
    Renderer* renderer = Director::getInstance()->getRenderer();
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> shown[2];
        double blended[2] = {};
        double unblended[2] = {};
        for (int cut = 0; cut < 2; ++cut) {
            scene->removeAllChildren();
            Sprite* back = Sprite::createWithTexture(backdrop.get());
            back->setAnchorPoint(Vec2::zero());
            back->setPosition(0, 1); // the clear shows below it: the dim is drawn, not taken on
            back->setScale(row.backdropScale);
            scene->addChild(back);
            if (row.item.x >= 0.0f) {
                Sprite* s = Sprite::createWithTexture(item.get());
                s->setAnchorPoint(Vec2::zero());
                s->setPosition(row.item);
                s->setRotation(row.itemTurn);
                s->setOpacity(128);
                scene->addChild(s);
            }
            LayerColor* dim = LayerColor::create(Color4B{0, 0, 0, 150});
            Sprite* cover = Sprite::createWithTexture(coverPicture.get());
            cover->setAnchorPoint(Vec2::zero());
            cover->setPosition(coverAt);
            dim->addChild(cover);
            scene->addChild(dim);
            dim->setCutOut(cut == 1 ? cover : nullptr);
            shown[cut] = screen();
            blended[cut] = renderer->getBlendedPixels();
            unblended[cut] = renderer->getUnblendedPixels();
        }
        ASSERT_EQ(shown[0].size(), shown[1].size());
        const int worst = worstDifference(shown[0], shown[1]);
        EXPECT_EQ(worst, 0);
        const double holeArea = hole.size.width * hole.size.height;
        EXPECT_NEAR(blended[0] - blended[1], holeArea + row.blendedSaved, 0.5);
        EXPECT_NEAR(unblended[0] - unblended[1], row.unblendedSaved, 0.5);
    }
}

// A dialog's dimmed backdrop that stands still is shown again from the pixels it gave, to the last
// bit (within one where a black dim darkens it, as the order of rounding differs); where only a small
// part of it moves, that part alone is drawn anew over them; a picture changing its pixels has it
// drawn anew.
TEST_F(PixelSavingTest, ABackdropThatStandsStillIsShownAgainFromItsPixels)
{
    const std::vector<uint8_t> rows = opaqueRows(kWidth, kHeight);
    RefPtr<Texture2D> backdrop = Texture2D::createWithPixels(rows.data(), kWidth, kHeight);
    const std::vector<uint8_t> straight = pictureRows();
    RefPtr<Texture2D> coverPicture = solidTexture(40, 30, Color4B{20, 90, 200, 255});
    RefPtr<Texture2D> topPicture = solidTexture(10, 10, Color4B{250, 250, 250, 255});
    // The picture drawn small takes two frames to settle on its half-size copy; each stage is kept
    // from the second frame alike.
    constexpr int kFrames = 6;

    // What the last frame shows kept: all below the square, what is below a dim that is drawn, the
    // kept pixels with the moving part drawn over them, or nothing.
    enum class Kept { All, BelowDim, Patched, None };
    struct Row {
        const char* name;
        float backdropY;    // 0 fills the screen
        bool softMoves;     // the soft picture below the dim moves a point each frame
        bool softRepainted; // its pixels are replaced before the last frame
        bool softClipped;   // it is drawn clipped to a rectangle
        bool dimFades;      // the dim's opacity changes each frame
        bool blackDim;      // else a dark red one, which cannot be had by darkening what is below
        bool layered;       // a soft colour over the whole backdrop, below the soft picture
        float softScale;
        Kept kept;
    };
    const Row table[] = {
        {"standing still", 0, false, false, false, false, true, false, 0.3f, Kept::All},
        {"a clipped picture below", 0, false, false, true, false, true, false, 0.3f, Kept::All},
        {"the dim fading in", 0, false, false, false, true, true, false, 0.3f, Kept::All},
        {"a red dim standing still", 0, false, false, false, false, false, false, 0.3f, Kept::All},
        {"a red dim fading in", 0, false, false, false, true, false, false, 0.3f, Kept::BelowDim},
        {"a picture moving over a layered backdrop", 0, true, false, false, false, true, true, 0.3f, Kept::Patched},
        {"a red dim over a picture moving over a layered backdrop", 0, true, false, false, false, false, true, 0.3f,
         Kept::Patched},
        {"a picture moving over a plain backdrop, kept with the dim", 0, true, false, false, false, true, false, 0.3f,
         Kept::Patched},
        {"a picture moving over a plain backdrop under a fading dim: kept for the dim it saves", 0, true, false, false,
         true, true, false, 0.3f, Kept::Patched},
        {"a picture moving over the whole screen: too large a part to pay", 0, true, false, false, false, true, true,
         1.0f, Kept::None},
        {"a picture below repainted", 0, false, true, false, false, true, false, 0.3f, Kept::None},
        {"the clear showing below", 1, false, false, false, false, true, false, 0.3f, Kept::None},
    };
    Renderer* renderer = Director::getInstance()->getRenderer();
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> shown[2];
        double blended[2] = {};
        double drawn[2] = {};
        for (int keep = 0; keep < 2; ++keep) {
            RefPtr<Texture2D> soft = Texture2D::createWithPixels(straight.data(), kPictureW, kPictureH);
            scene->removeAllChildren();
            Sprite* back = Sprite::createWithTexture(backdrop.get());
            back->setAnchorPoint(Vec2::zero());
            back->setPosition(0, row.backdropY);
            scene->addChild(back);
            if (row.layered) {
                scene->addChild(LayerColor::create(Color4B{40, 60, 90, 120}));
            }
            Sprite* below = Sprite::createWithTexture(soft.get());
            below->setScale(row.softScale);
            if (row.softClipped) {
                ClippingRectNode* clip = ClippingRectNode::create(Rect(20, 90, 50, 25));
                clip->addChild(below);
                scene->addChild(clip);
            } else {
                scene->addChild(below);
            }
            LayerColor* dim = LayerColor::create(Color4B{static_cast<uint8_t>(row.blackDim ? 0 : 90), 0, 0, 150});
            Sprite* cover = Sprite::createWithTexture(coverPicture.get());
            cover->setAnchorPoint(Vec2::zero());
            cover->setPosition(60, 50);
            dim->addChild(cover);
            scene->addChild(dim);
            // Above the backdrop and moving all the time: drawn every frame as it is.
            Sprite* top = Sprite::createWithTexture(topPicture.get());
            top->setOpacity(128);
            scene->addChild(top);
            dim->setCutOut(cover);
            // The reference draws only the last state, after a frame without the cut-out that forgets
            // whatever was kept.
            const int first = keep == 1 ? 0 : kFrames - 1;
            for (int f = first; f < kFrames; ++f) {
                below->setPosition(30.0f + (row.softMoves ? static_cast<float>(f) : 0.0f), 100.0f);
                top->setPosition(120.0f + static_cast<float>(f), 20.0f);
                dim->setOpacity(static_cast<uint8_t>(row.dimFades ? 110 + 10 * f : 150));
                if (row.softRepainted && f == kFrames - 1) {
                    std::vector<uint8_t> repainted = straight;
                    for (size_t i = 0; i < repainted.size(); i += 4) {
                        repainted[i] = 255 - repainted[i];
                    }
                    soft->updatePixels(repainted.data(), kPictureW, kPictureH);
                }
                if (keep == 0) {
                    dim->setCutOut(nullptr);
                    frame();
                    dim->setCutOut(cover);
                }
                shown[keep] = screen();
                blended[keep] = renderer->getBlendedPixels();
                drawn[keep] = blended[keep] + renderer->getUnblendedPixels();
            }
        }
        ASSERT_EQ(shown[0].size(), shown[1].size());
        const int worst = worstDifference(shown[0], shown[1]);
        EXPECT_LE(worst, row.blackDim && row.backdropY == 0 ? 1 : 0);
        // Kept whole, all that is blended is the moving square over it; kept below the dim, the dim's
        // strips around the cover as well; patched, the moving picture and the kept pixels' part
        // around it, drawn over the kept ones.
        const double screenArea = static_cast<double>(kWidth) * kHeight;
        const double strips = screenArea - 40.0 * 30.0;
        switch (row.kept) {
        case Kept::All:
            EXPECT_EQ(blended[1], 100.0);
            break;
        case Kept::BelowDim:
            EXPECT_EQ(blended[1], 100.0 + strips);
            break;
        case Kept::Patched:
            EXPECT_GT(blended[1], 100.0);
            EXPECT_LT(drawn[1], drawn[0] - 0.3 * screenArea);
            break;
        case Kept::None:
            EXPECT_GT(blended[1], 100.0);
            EXPECT_DOUBLE_EQ(drawn[1], drawn[0]);
            break;
        }
    }
}

// Drives the renderer directly, without a scene, with one texture in three states: red, then blue,
// then blue with other sampling. Each quad has to show the state at its own draw call.
TEST_F(PixelSavingTest, HeldBatchesKeepThePictureTheyWereDrawnWith)
{
    // Batches wait for the end of the frame; a texture changed in between must not reach back.
    Renderer* renderer = Director::getInstance()->getRenderer();
    RefPtr<Texture2D> texture = solidTexture(10, 10, Color4B{255, 0, 0, 255});
    auto quadAt = [](float x, float y) {
        Quad q{};
        // Lower-left, lower-right, upper-left, upper-right. Picture rows are given top first, so v
        // is 1 at the bottom and 0 at the top.
        const float corners[4][4] = {{x, y, 0, 1}, {x + 10, y, 1, 1}, {x, y + 10, 0, 0}, {x + 10, y + 10, 1, 0}};
        for (int i = 0; i < 4; ++i) {
            q.corners[i] = QuadVertex{corners[i][0], corners[i][1], corners[i][2], corners[i][3], 255, 255, 255, 255};
        }
        return q;
    };
    std::vector<uint8_t> bluePixels(10 * 10 * 4, 0);
    for (size_t i = 0; i < bluePixels.size(); i += 4) {
        bluePixels[i + 2] = 255;
        bluePixels[i + 3] = 255;
    }
    renderer->beginFrame(Rect(0, 0, kWidth, kHeight), Rect(0, 0, kWidth, kHeight), Color4F{0, 0, 0, 1});
    renderer->drawQuad(quadAt(10, 10), texture.get(), BlendFunc::premultiplied());
    // The red quad may still be waiting here, so its pixels have to be drawn or kept before the
    // texture turns blue.
    texture->updatePixels(bluePixels.data(), 10, 10);
    renderer->drawQuad(quadAt(40, 10), texture.get(), BlendFunc::premultiplied());
    // Same pixels, other sampling state: the quad drawn just before must neither be lost nor
    // change colour.
    texture->setAliasTexParameters();
    renderer->drawQuad(quadAt(70, 10), texture.get(), BlendFunc::premultiplied());
    renderer->endFrame();
    EXPECT_TRUE(colorNear(pixelAt(15, 15), Color4B{255, 0, 0, 255}, 0));
    EXPECT_TRUE(colorNear(pixelAt(45, 15), Color4B{0, 0, 255, 255}, 0));
    EXPECT_TRUE(colorNear(pixelAt(75, 15), Color4B{0, 0, 255, 255}, 0));
}

} // namespace
} // namespace engine
