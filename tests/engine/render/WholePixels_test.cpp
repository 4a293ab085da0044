// Pictures drawn one texel a pixel land on whole pixels and sample on the exact path, nine-slice
// pictures at their own size included; pictures drawn at under half their size sample a smaller
// copy, so that filtering skips no texels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/EngineTestSupport.h"

namespace engine {
namespace {

constexpr int kSide = 30;

// Opaque, and no two neighbouring texels alike: a picture shifted or blurred by any part of a
// pixel shows it.
Texture2D* busyPicture()
{
    std::vector<uint8_t> rgba(static_cast<size_t>(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            uint8_t* p = &rgba[static_cast<size_t>(y * kSide + x) * 4];
            p[0] = static_cast<uint8_t>(x * 37 + y * 91);
            p[1] = static_cast<uint8_t>(x * 113 + y * 7);
            p[2] = static_cast<uint8_t>((x ^ y) * 29);
            p[3] = 255;
        }
    }
    return Texture2D::createWithPixels(rgba.data(), kSide, kSide);
}

// Columns of one texel, black and white by turns.
Texture2D* stripes(int width, int height)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 255);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const bool black = (i / 4) % static_cast<size_t>(width) % 2 == 0;
        rgba[i] = rgba[i + 1] = rgba[i + 2] = black ? 0 : 255;
    }
    return Texture2D::createWithPixels(rgba.data(), width, height);
}

class WholePixelsTest : public test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    std::vector<uint8_t> screenWith(Node* node)
    {
        scene->removeAllChildren();
        scene->addChild(node);
        frame();
        return Director::getInstance()->getRenderer()->readPixels(0, 0, kWidth, kHeight);
    }
    Scene* scene = nullptr;
};

int worstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int worst = a.size() == b.size() ? 0 : 255;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        worst = std::max(worst, std::abs(a[i] - b[i]));
    }
    return worst;
}

TEST_F(WholePixelsTest, PicturesOneTexelAPixelLandOnWholePixelsAndSampleExactly)
{
    RefPtr<Texture2D> picture = busyPicture();
    const auto sprite = [&](float scale, bool flipped) {
        return [=, &picture] {
            Sprite* s = Sprite::createWithTexture(picture.get());
            s->setScale(scale);
            s->setFlippedX(flipped);
            return static_cast<Node*>(s);
        };
    };
    // Caps between texels: at its own size every piece still puts one texel on one pixel.
    const auto nineSlice = [&] {
        NineSliceSprite* s = NineSliceSprite::createWithTexture(picture.get(), Rect(0, 0, kSide, kSide),
                                                                Rect(7.5f, 10.0f / 3.0f, 15.0f, 20.0f));
        s->setPreferredSize(Size(kSide, kSide));
        return static_cast<Node*>(s);
    };
    struct Row {
        const char* name;
        std::function<Node*()> make;
        Vec2 position;
        bool exact; // on whole pixels, the same pixels as the plain picture at the rounded place
    };
    const Row rows[] = {
        {"a third of a pixel off", sprite(1.0f, false), {20.3f, 30.7f}, true},
        {"half a pixel off", sprite(1.0f, false), {20.5f, 30.5f}, true},
        {"below the origin", sprite(1.0f, false), {-3.6f, -2.2f}, true},
        {"mirrored", sprite(1.0f, true), {40.7f, 50.4f}, true},
        {"a nine-slice at its own size", nineSlice, {60.4f, 20.2f}, true},
        {"scaled", sprite(1.5f, false), {20.3f, 30.7f}, false},
    };
    Renderer* renderer = Director::getInstance()->getRenderer();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Node* node = row.make();
        node->setAnchorPoint(Vec2::zero());
        node->setPosition(row.position);
        const std::vector<uint8_t> shown = screenWith(node);
        ASSERT_GT(renderer->getQuadCount(), 0u);
        if (!row.exact) {
            EXPECT_EQ(renderer->getTexelExactQuadCount(), 0u);
            EXPECT_GT(renderer->getFilteredPixels(), 0.0);
            continue;
        }
        EXPECT_EQ(renderer->getTexelExactQuadCount(), renderer->getQuadCount());
        EXPECT_EQ(renderer->getFilteredPixels(), 0.0);
        Sprite* plain = Sprite::createWithTexture(picture.get());
        plain->setFlippedX(dynamic_cast<Sprite*>(node) != nullptr && dynamic_cast<Sprite*>(node)->isFlippedX());
        plain->setAnchorPoint(Vec2::zero());
        plain->setPosition(std::floor(row.position.x + 0.5f), std::floor(row.position.y + 0.5f));
        EXPECT_EQ(worstDifference(shown, screenWith(plain)), 0);
    }
}

TEST_F(WholePixelsTest, AStretchedPanelWhoseLinesRunStraightSamplesAsWithNearestLookups)
{
    // A frame of rings, each ring of its own colour, around a plain middle: every edge piece is
    // the same all along its length. A second picture also shades its top and bottom along them
    // (which the middle's filtering reaches into as well).
    const auto panelPicture = [](bool shadedAlong, bool nearest) {
        std::vector<uint8_t> rgba(static_cast<size_t>(kSide) * kSide * 4, 255);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                uint8_t* p = &rgba[static_cast<size_t>(y * kSide + x) * 4];
                const int ring = std::min({x, y, kSide - 1 - x, kSide - 1 - y, 9});
                const bool alongTopOrBottom = x >= 10 && x < kSide - 10 && (y < 10 || y >= kSide - 10);
                p[0] = static_cast<uint8_t>(ring * 23);
                p[1] = static_cast<uint8_t>(shadedAlong && alongTopOrBottom ? x * 9 : 90);
                p[2] = static_cast<uint8_t>(200 - ring * 11);
            }
        }
        Texture2D* texture = Texture2D::createWithPixels(rgba.data(), kSide, kSide);
        if (nearest) {
            texture->setAliasTexParameters();
        }
        return texture;
    };
    const auto panelOf = [](Texture2D* texture) {
        NineSliceSprite* panel =
            NineSliceSprite::createWithTexture(texture, Rect(0, 0, kSide, kSide), Rect(10, 10, 10, 10));
        panel->setPreferredSize(Size(110, 70));
        panel->setAnchorPoint(Vec2::zero());
        panel->setPosition(20.4f, 30.3f);
        return panel;
    };
    struct Row {
        const char* name;
        bool shadedAlong;
        unsigned int exactPieces;
    };
    const Row rows[] = {{"lines straight all round", false, 9}, {"top and bottom shaded along", true, 6}};
    Renderer* renderer = Director::getInstance()->getRenderer();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RefPtr<Texture2D> filtered = panelPicture(row.shadedAlong, false);
        const std::vector<uint8_t> shown = screenWith(panelOf(filtered.get()));
        EXPECT_EQ(renderer->getQuadCount(), 9u);
        EXPECT_EQ(renderer->getTexelExactQuadCount(), row.exactPieces);
        if (row.exactPieces == 9) {
            RefPtr<Texture2D> nearest = panelPicture(row.shadedAlong, true);
            EXPECT_EQ(worstDifference(shown, screenWith(panelOf(nearest.get()))), 0);
        }
    }
}

TEST_F(WholePixelsTest, PicturesThatStayUnderHalfTheirSizeSampleASmallerCopy)
{
    // Stripes of one texel averaged over the pixel are an even grey; sampled from the picture
    // itself at under half its size, each pixel catches one or two stripes and they beat. A
    // picture passing through a small scale (growing each frame) keeps sampling itself.
    struct Row {
        float scale;
        float grownNextFrame;
        bool even;
    };
    const Row rows[] = {{0.3f, 1.0f, true}, {0.12f, 1.0f, true}, {0.6f, 1.0f, false}, {0.3f, 1.05f, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.scale << " then " << row.grownNextFrame << " times that");
        RefPtr<Texture2D> picture = stripes(64, 64);
        Sprite* sprite = Sprite::createWithTexture(picture.get());
        sprite->setAnchorPoint(Vec2::zero());
        sprite->setPosition(10, 10);
        sprite->setScale(row.scale / row.grownNextFrame);
        screenWith(sprite);
        sprite->setScale(row.scale);
        frame();
        const int inside = static_cast<int>(64 * row.scale) - 2;
        int lowest = 255;
        int highest = 0;
        for (int x = 11; x < 10 + inside; ++x) {
            const int red = pixelAt(static_cast<float>(x) + 0.5f, 12.5f).r;
            lowest = std::min(lowest, red);
            highest = std::max(highest, red);
        }
        if (row.even) {
            EXPECT_GE(lowest, 126);
            EXPECT_LE(highest, 130);
        } else {
            EXPECT_GT(highest - lowest, 60);
        }
    }
}

TEST_F(WholePixelsTest, OpaqueCellsDrawnUnblendedSampleOnlyTheirOwnTexels)
{
    // A red square just covering two by two cells (and the texel around them) in a large, mostly
    // transparent picture: its cells go out unblended. Drawn at a fifth of its size, a quarter-size
    // copy would pull transparent texels from beyond the square into those unblended pixels.
    constexpr int kPicture = 256;
    std::vector<uint8_t> rgba(static_cast<size_t>(kPicture) * kPicture * 4, 0);
    for (int y = 31; y < 97; ++y) {
        for (int x = 31; x < 97; ++x) {
            uint8_t* p = &rgba[static_cast<size_t>(y * kPicture + x) * 4];
            p[0] = 255;
            p[3] = 255;
        }
    }
    RefPtr<Texture2D> picture = Texture2D::createWithPixels(rgba.data(), kPicture, kPicture);
    ASSERT_TRUE(picture->hasCoverage());
    Sprite* sprite = Sprite::createWithTexture(picture.get());
    sprite->setAnchorPoint(Vec2::zero());
    sprite->setScale(0.2f);
    screenWith(sprite);
    frame(); // the same scale again: the picture stays small
    // The cells' texels 32 to 96 are pixels 6.4 to 19.2, from the picture's top.
    const float top = kPicture * 0.2f;
    for (int i = 6; i < 19; ++i) {
        const auto at = static_cast<float>(i) + 0.5f;
        EXPECT_TRUE(test::colorNear(pixelAt(at, top - 6.5f), Color4B{255, 0, 0, 255}, 0)) << "column " << i;
        EXPECT_TRUE(test::colorNear(pixelAt(6.5f, top - at), Color4B{255, 0, 0, 255}, 0)) << "row " << i;
    }
}

TEST_F(WholePixelsTest, TheHalfSizeCopyAveragesFourTexelsAndRepeatsAnOddEdge)
{
    // 3 x 3 texels: the copy is 2 x 2, its last column and row made from the picture's own edge.
    const uint8_t grey[9] = {0, 40, 80, 120, 160, 200, 240, 20, 60};
    std::vector<uint8_t> rgba;
    for (uint8_t g : grey) {
        rgba.insert(rgba.end(), {g, g, g, 255});
    }
    RefPtr<Texture2D> picture = Texture2D::createWithPixels(rgba.data(), 3, 3);
    Texture2D* half = picture->getHalfSize();
    ASSERT_NE(half, nullptr);
    ASSERT_EQ(half->getPixelsWide(), 2);
    ASSERT_EQ(half->getPixelsHigh(), 2);
    EXPECT_EQ(picture->getHalfSize(), half);
    Sprite* sprite = Sprite::createWithTexture(half);
    sprite->setAnchorPoint(Vec2::zero());
    screenWith(sprite);
    // Rows top first in the picture; the screen's y grows upwards.
    struct Expected {
        float x, y;
        uint8_t value;
    };
    const Expected expected[] = {
        {0.5f, 1.5f, (0 + 40 + 120 + 160 + 2) / 4},
        {1.5f, 1.5f, (80 + 80 + 200 + 200 + 2) / 4},
        {0.5f, 0.5f, (240 + 20 + 240 + 20 + 2) / 4},
        {1.5f, 0.5f, (60 * 4 + 2) / 4},
    };
    for (const Expected& e : expected) {
        EXPECT_TRUE(test::colorNear(pixelAt(e.x, e.y), Color4B{e.value, e.value, e.value, 255}, 0))
            << e.x << ", " << e.y;
    }
}

} // namespace
} // namespace engine
