/*
 * Takes a photo of a scene made of coloured bands and checks its size, name and pixels against the
 * visible window, for four screen shapes. Each round sets up storage, director, GL context, frame
 * size and design size in that order, draws a frame, saves the photo, then compares sample points
 * with both the expected colour and the rendered frame. A second test covers a missing screen.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "BridgeFixture.h"
#include "Classes/util/ScreenCapture.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/core/Director.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "support/EngineTestSupport.h"

#include <algorithm>
#include <cmath>

namespace {

namespace fs = std::filesystem;
using engine::Color4B;
using engine::Vec2;

const Color4B kBlue{30, 60, 200, 255};
const Color4B kRed{220, 30, 30, 255};
const Color4B kGreen{30, 200, 60, 255};
const Color4B kYellow{240, 230, 20, 255};

// Positions count from the lower left, so a band covers x to x + width and y to y + height.
engine::LayerColor* band(const Color4B& colour, float x, float y, float width, float height)
{
    engine::LayerColor* layer = engine::LayerColor::create(colour, width, height);
    layer->setPosition(Vec2(x, y));
    return layer;
}

// JPEG holds no transparency, so alpha is set to 255 to match the constants above.
Color4B photoPixel(const bridgetest::Decoded& photo, int x, int yFromTop)
{
    const uint8_t* p = photo.at(x, yFromTop);
    return Color4B{p[0], p[1], p[2], 255};
}

TEST(ScreenCapture, ThePhotoIsExactlyTheVisibleWindowOnEveryScreenShape)
{
    struct Case {
        const char* name;
        int frameWidth;
        int frameHeight;
    };
    const Case cases[] = {
        {"4:3", 512, 384},
        {"16:9", 960, 540},
        {"16:10", 640, 400},
        {"5:4", 640, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew in each round, so one shape's photo can't take the file name the next one
        // expects.
        bridgetest::ScratchStorage scratch;
        engine::test::resetDirector();
        ASSERT_TRUE(engine::test::ensureGL(c.frameWidth, c.frameHeight));
        engine::Director* director = engine::Director::getInstance();
        director->setFrameSize(static_cast<float>(c.frameWidth), static_cast<float>(c.frameHeight));
        // The layout space of the game: the 4:3 design grown to the screen's shape.
        float sx = c.frameWidth / 1024.0f;
        float sy = c.frameHeight / 768.0f;
        // For 960x540, sx is 0.9375 and sy 0.703, so s is 1.333 and the design becomes about
        // 1365x1024. At 512x384 both are 0.5 and s is 1. The design stays 4:3, so other shapes
        // show only part of it.
        float s = std::max(sx, sy) / std::min(sx, sy);
        director->setDesignResolutionSize(1024.0f * s, 768.0f * s);
        const Vec2 origin = director->getVisibleOrigin();
        const engine::Size visible = director->getVisibleSize();

        // Blue everywhere; yellow just outside the window, red and green in its corners.
        engine::Scene* scene = engine::Scene::create();
        engine::Layer* screen = engine::Layer::create();
        scene->addChild(screen);
        screen->addChild(band(kBlue, 0, 0, 1024.0f * s, 768.0f * s));
        // Later children draw over earlier ones, so the yellow covers the blue. Where nothing is
        // hidden on a side, the origin is 0 and the band has no width or height.
        screen->addChild(band(kYellow, 0, 0, 1024.0f * s, std::max(origin.y, 0.0f)));
        screen->addChild(band(kYellow, 0, 0, std::max(origin.x, 0.0f), 768.0f * s));
        screen->addChild(band(kRed, origin.x, origin.y, 120, 80));
        screen->addChild(band(kGreen, origin.x + visible.width - 120, origin.y + visible.height - 80, 120, 80));
        director->runWithScene(scene);
        director->drawFrame(0.0f);

        // A photo of this very millisecond is there already: both copies move on to the next name.
        engine::Clock::setWallMillisSource([] { return int64_t{1768589397771}; });
        fs::create_directories(scratch.storage() / "Mellivo");
        // With the clock pinned to this number the name is taken, so the photo has to become
        // 1768589397772.jpg and the older file stays.
        std::ofstream(scratch.storage() / "Mellivo" / "1768589397771.jpg") << "older";
        std::string path;
        ASSERT_TRUE(ScreenCapture::saveScreenToAlumn(screen, &path));
        EXPECT_EQ(screen->getPosition(), Vec2(0, 0)) << "the screen is put back";
        EXPECT_EQ(path, (scratch.storage() / "Mellivo" / "1768589397772.jpg").string());
        EXPECT_EQ(bridgetest::namesIn(scratch.writable()), std::vector<std::string>{"1768589397772.jpg"})
            << "the capture copy in the game's folder, under the album's name";

        bridgetest::Decoded photo = bridgetest::decodeJpeg(path);
        // As sharp as the screen: the visible window in the screen's own pixels.
        const float scale = director->getContentScale();
        // The visible size can be fractional, so the expected pixel count is rounded.
        ASSERT_EQ(photo.width, std::lround(visible.width * scale));
        ASSERT_EQ(photo.height, std::lround(visible.height * scale));
        struct Sample {
            int x;
            int yFromTop;
            Color4B expected;
        };
        // Sample places in points of the window, measured from its top left.
        const int w = static_cast<int>(std::lround(visible.width));
        const int h = static_cast<int>(std::lround(visible.height));
        // The bands are 120 by 80 points, so 100 across and 60 up still lies inside one. Blue at
        // 4, 4 catches a photo saved upside down, which would have red there.
        const Sample samples[] = {
            {4, h - 5, kRed},                          // the window's lower-left corner, not the yellow beyond it
            {100, h - 60, kRed},   {w - 5, 4, kGreen}, // upper-right corner
            {w - 100, 60, kGreen}, {w / 2, h / 2, kBlue}, {4, 4, kBlue}, {w - 5, h - 5, kBlue},
        };
        // What the screen shows at the same places: the frame drawn just before.
        director->drawFrame(0.0f);
        engine::Renderer* renderer = director->getRenderer();
        for (const Sample& sample : samples) {
            SCOPED_TRACE(testing::Message() << "photo point " << sample.x << ", " << sample.yFromTop);
            Color4B inPhoto =
                photoPixel(photo, static_cast<int>(sample.x * scale), static_cast<int>(sample.yFromTop * scale));
            EXPECT_TRUE(engine::test::colorNear(inPhoto, sample.expected, 16));
            // The photo counts y from the top and the screen from the bottom, and the half point
            // aims at a pixel's centre. With an origin of 0 and a height of 768, 4 from the top
            // becomes 763.5.
            Vec2 onScreen(origin.x + sample.x + 0.5f, origin.y + visible.height - sample.yFromTop - 0.5f);
            // JPEG is lossy, so colours are compared with a tolerance.
            EXPECT_TRUE(engine::test::colorNear(inPhoto, renderer->readPixelAt(onScreen), 24));
        }
        // The director lets go of the scene first, then the pool releases what is left, so nothing
        // carries over to the next shape.
        engine::test::resetDirector();
        engine::AutoreleasePool::getInstance()->drain();
    }
}

TEST(ScreenCapture, WithoutAScreenThePhotoFailsCleanly)
{
    bridgetest::ScratchStorage scratch;
    engine::test::resetDirector();
    ASSERT_TRUE(engine::test::ensureGL(160, 120));
    EXPECT_FALSE(ScreenCapture::saveScreenToAlumn(nullptr));
    // Not even the album folder may appear when there is nothing to save.
    EXPECT_EQ(bridgetest::namesIn(scratch.storage()), std::vector<std::string>{});
}

} // namespace
