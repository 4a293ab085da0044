#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/EngineTestSupport.h"

namespace engine {
namespace {

using test::colorNear;

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};

class Texture2DTest : public test::GLTest {};

TEST_F(Texture2DTest, APictureUploadedMidFrameLeavesThePendingBatchItsOwnTexture)
{
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Texture2D* red = test::solidTexture(20, 20, kRed);
    Sprite* first = Sprite::createWithTexture(red);
    first->setPosition(Vec2(40, 60));
    scene->addChild(first);
    frame(); // red is on the GPU and bound last

    // Red again with another blend (a batch of its own, still pending), then a picture that
    // uploads, and so binds itself, while that batch waits.
    Sprite* second = Sprite::createWithTexture(red);
    second->setBlendFunc(BlendFunc{GL_ONE, GL_ONE});
    second->setPosition(Vec2(80, 60));
    scene->addChild(second);
    Texture2D* blue = test::solidTexture(20, 20, kBlue);
    Sprite* fresh = Sprite::createWithTexture(blue);
    fresh->setPosition(Vec2(120, 60));
    scene->addChild(fresh);
    frame();
    EXPECT_TRUE(colorNear(pixelAt(80, 60), kRed, 0));
    EXPECT_TRUE(colorNear(pixelAt(120, 60), kBlue, 0));
}

TEST(Texture2DCoverage, WhatIsOpaqueTransparentOrMixed)
{
    // 40 x 30: a transparent ring two pixels wide, a half-transparent pixel at (30, 15), opaque
    // everywhere else.
    constexpr int kW = 40;
    constexpr int kH = 30;
    std::vector<uint8_t> px(kW * kH * 4, 200);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const bool ring = x < 2 || y < 2 || x >= kW - 2 || y >= kH - 2;
            px[(y * kW + x) * 4 + 3] = ring ? 0 : (x == 30 && y == 15 ? 128 : 255);
        }
    }
    RefPtr<Texture2D> picture = Texture2D::createWithPixels(px.data(), kW, kH);
    EXPECT_FALSE(picture->isOpaque());
    EXPECT_EQ(picture->getContentRect(), Rect(2, 2, 36, 26));
    struct Case {
        Rect rect;
        bool opaque;
    };
    const Case cases[] = {
        {Rect(3, 3, 10, 10), true},                              // one opaque pixel still around it
        {Rect(2, 3, 10, 10), false},                             // its left neighbours are the ring
        {Rect(3, 3, 35, 10), false},                             // reaches the ring on the right
        {Rect(3, 3, 34, 11), true},                              // ends just above the row of the faint pixel
        {Rect(3, 3, 34, 12), false},                             // the faint pixel is next to it
        {Rect(29, 14, 1, 1), false}, {Rect(3, 14, 20, 3), true}, // in that row, but away from it
        {Rect(10, 10, 0, 0), false},                             // nothing at all
    };
    for (const Case& c : cases) {
        EXPECT_EQ(picture->isOpaqueWithin(c.rect), c.opaque)
            << c.rect.origin.x << "," << c.rect.origin.y << " " << c.rect.size.width << "x" << c.rect.size.height;
    }
    std::vector<uint8_t> solid(8 * 8 * 4, 255);
    EXPECT_TRUE(Texture2D::createWithPixels(solid.data(), 8, 8)->isOpaqueWithin(Rect(0, 0, 8, 8)));
    EXPECT_FALSE(Texture2D::createRenderTarget(8, 8)->isOpaqueWithin(Rect(2, 2, 2, 2)));
}

} // namespace
} // namespace engine

namespace engine {
namespace {

std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Texture2DDecode, OnlyWholePngAndJpegPicturesDecodeAndEverythingElseIsLogged)
{
    const std::string corpus = std::string(MELLIVO_SOURCE_DIR) + "/fuzz/corpus/picture/";
    std::vector<uint8_t> png = fileBytes(corpus + "rgba.png");
    std::vector<uint8_t> jpeg = fileBytes(corpus + "small.jpg");
    ASSERT_FALSE(png.empty());
    ASSERT_FALSE(jpeg.empty());
    const std::string svgText = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>";
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int width; // 0: refused
        const char* logged;
    };
    const Case cases[] = {
        {"png", png, 4, nullptr},
        {"jpeg", jpeg, 16, nullptr},
        {"svg", std::vector<uint8_t>(svgText.begin(), svgText.end()), 0, "not a PNG or JPEG picture"},
        {"truncated png", std::vector<uint8_t>(png.begin(), png.begin() + 40), 0, "cannot decode"},
        {"truncated jpeg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20), 0, "cannot decode"},
        {"empty", {}, 0, "no picture data"},
        {"jpeg claiming a huge size", fileBytes(corpus + "huge-progressive.jpg"), 0, "a size of 12288 x 4096"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        size_t mark = LogRing::mark();
        Texture2D* texture = Texture2D::createWithImageData(c.bytes, c.what);
        if (c.width == 0) {
            EXPECT_EQ(texture, nullptr);
            EXPECT_TRUE(LogRing::containsSince(mark, c.logged));
        } else {
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture->getPixelsWide(), c.width);
        }
    }
}

} // namespace
} // namespace engine
