// A surface that keeps the last frame lets the next one draw only where it differs: every frame must
// come out exactly as if drawn whole, while the part drawn again stays small, and a frame like the
// last one draws nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/ClippingRectNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/EngineTestSupport.h"

namespace engine {
namespace {

using test::solidTexture;

// Straight RGBA in which every pixel differs from its neighbours, half transparent in places.
Texture2D* patterned(int width, int height, int seed)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(x * 9 + seed);
            p[1] = static_cast<uint8_t>(y * 13 + seed * 3);
            p[2] = static_cast<uint8_t>((x + y) * 5);
            p[3] = static_cast<uint8_t>((x + y) % 3 == 0 ? 128 : 255);
        }
    }
    return Texture2D::createWithPixels(rgba.data(), width, height);
}

// Paints a render texture while the frame is drawn, as a scratch card or a paint stroke does.
class Painter : public Node {
public:
    static Painter* make(RenderTexture* target, Sprite* brush)
    {
        auto* painter = new Painter();
        painter->m_target = target;
        painter->m_brush = brush;
        painter->autorelease();
        return painter;
    }
    void draw(Renderer*, const AffineTransform&) override
    {
        m_target->beginWithClear(0.0f, 0.0f, 0.0f, 0.0f);
        m_target->drawNode(m_brush.get());
        m_target->end();
    }

private:
    RefPtr<RenderTexture> m_target;
    RefPtr<Sprite> m_brush;
};

// Where in the frame a render texture is painted: not at all, before anything is drawn on the
// screen, or after the screen's first pictures.
enum class Paint { None, First, Middle };

// The nodes a case moves from frame to frame.
struct Stage {
    Scene* scene = nullptr;
    Sprite* a = nullptr;
    Sprite* b = nullptr;
    ClippingRectNode* clip = nullptr;
    Sprite* clipped = nullptr;
    Texture2D* aTexture = nullptr;
    Sprite* brush = nullptr; // painted into the render texture
};

class FrameReuseTest : public test::GLTest {
protected:
    void TearDown() override
    {
        Director::getInstance()->getRenderer()->setFrameReuse(FrameReuse::None);
        GLTest::TearDown();
    }

    // A backdrop under everything (opaque all over, or a soft colour), two sprites and a clipped one.
    static Stage build(bool opaqueBackdrop, Paint paint = Paint::None)
    {
        Stage s;
        s.scene = Scene::create();
        if (paint != Paint::None) {
            RenderTexture* canvas = RenderTexture::create(40, 30);
            canvas->setPosition(120, 90);
            s.scene->addChild(canvas, 4);
            s.brush = Sprite::createWithTexture(patterned(10, 10, 5));
            s.brush->setPosition(10, 10);
            s.scene->addChild(Painter::make(canvas, s.brush), paint == Paint::First ? -10 : 1);
        }
        if (opaqueBackdrop) {
            Sprite* backdrop = Sprite::createWithTexture(patterned(kWidth, kHeight, 7));
            backdrop->setAnchorPoint(Vec2::zero());
            s.scene->addChild(backdrop);
        } else {
            s.scene->addChild(LayerColor::create(Color4B{40, 60, 90, 200}));
        }
        s.aTexture = patterned(24, 20, 1);
        s.a = Sprite::createWithTexture(s.aTexture);
        s.a->setPosition(40, 50);
        s.scene->addChild(s.a, 1);
        s.b = Sprite::createWithTexture(patterned(30, 16, 2));
        s.b->setPosition(100, 60);
        s.scene->addChild(s.b, 2);
        s.clip = ClippingRectNode::create(Rect(10, 10, 50, 30));
        s.scene->addChild(s.clip, 3);
        s.clipped = Sprite::createWithTexture(patterned(20, 20, 3));
        s.clipped->setPosition(20, 20);
        s.clip->addChild(s.clipped);
        Director::getInstance()->runWithScene(s.scene);
        return s;
    }

    // Plays the frames with the surface reused as told; every frame's pixels and what it redrew.
    struct Played {
        std::vector<std::vector<uint8_t>> pixels;
        std::vector<FrameDamage::Box> redrawn;
    };
    Played play(FrameReuse reuse, bool opaqueBackdrop, Paint paint, const std::function<void(Stage&, int)>& change,
                int frames)
    {
        test::resetDirector();
        Director::getInstance()->setClearColor(Color4F{0.0f, 0.0f, 0.0f, 1.0f});
        Renderer* renderer = Director::getInstance()->getRenderer();
        renderer->setFrameReuse(reuse);
        Stage stage = build(opaqueBackdrop, paint);
        Played played;
        for (int i = 0; i < frames; ++i) {
            change(stage, i);
            frame();
            played.pixels.push_back(renderer->readPixels(0, 0, kWidth, kHeight));
            played.redrawn.push_back(renderer->lastFrameRedrawn());
        }
        return played;
    }
};

TEST_F(FrameReuseTest, EveryFrameComesOutAsIfDrawnWholeWhileOnlyTheChangedPartIsDrawn)
{
    constexpr long kWhole = static_cast<long>(kWidth) * kHeight;
    struct Case {
        const char* name;
        std::function<void(Stage&, int)> change;
        long mostRedrawn; // pixels, in every frame after the first
        Paint paint = Paint::None;
    };
    const Case cases[] = {
        {"a sprite moves", [](Stage& s, int i) { s.a->setPosition(40.0f + 3.5f * i, 50.0f); }, 40 * 24},
        {"a sprite shrinks", [](Stage& s, int i) { s.a->setScale(1.0f - 0.15f * i); }, 28 * 24},
        {"a sprite turns", [](Stage& s, int i) { s.b->setRotation(20.0f * i); }, 40 * 40},
        {"a sprite goes away", [](Stage& s, int i) { s.a->setVisible(i < 2); }, 28 * 24},
        {"a sprite comes in between two others",
         [](Stage& s, int i) {
             if (i == 2) {
                 Sprite* extra = Sprite::createWithTexture(solidTexture(12, 12, Color4B{250, 250, 0, 255}));
                 extra->setPosition(80, 40);
                 s.scene->addChild(extra, 1);
             }
         },
         kWhole},
        {"two sprites change places in the order",
         [](Stage& s, int i) {
             s.b->setPosition(56, 54);
             s.a->setLocalZOrder(i % 2 == 0 ? 1 : 5);
         },
         kWhole},
        {"a picture gets new pixels",
         [](Stage& s, int i) {
             if (i == 2) {
                 std::vector<uint8_t> rgba(24 * 20 * 4, 200);
                 s.aTexture->updatePixels(rgba.data(), 24, 20);
             }
         },
         28 * 24},
        {"a sprite fades and takes a tint",
         [](Stage& s, int i) {
             s.a->setOpacity(static_cast<uint8_t>(255 - 60 * i));
             s.a->setColor(Color3B{255, static_cast<uint8_t>(255 - 50 * i), 255});
         },
         28 * 24},
        {"a sprite moves under a clipping rectangle",
         [](Stage& s, int i) { s.clipped->setPosition(20.0f + 6.0f * i, 22.0f); }, 52 * 32},
        {"the clipping rectangle moves",
         [](Stage& s, int i) { s.clip->setClippingRegion(Rect(10.0f + 4.0f * i, 10, 50, 30)); }, 70 * 32},
        {"nothing changes", [](Stage&, int) {}, 0},
        {"a render texture painted before the screen's first picture",
         [](Stage& s, int i) { s.brush->setPosition(10.0f + 4.0f * i, 12.0f); }, 42 * 32, Paint::First},
        {"a render texture painted after the screen's first pictures: that frame goes out whole",
         [](Stage& s, int i) { s.brush->setPosition(10.0f + 4.0f * i, 12.0f); }, kWhole, Paint::Middle},
    };
    for (const bool opaque : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (opaque ? ", over an opaque picture" : ", over a soft colour"));
            const Played whole = play(FrameReuse::None, opaque, c.paint, c.change, 5);
            const Played kept = play(FrameReuse::Kept, opaque, c.paint, c.change, 5);
            for (size_t i = 0; i < whole.pixels.size(); ++i) {
                EXPECT_TRUE(kept.pixels[i] == whole.pixels[i]) << "frame " << i << " differs";
                if (i > 0) {
                    EXPECT_LE(kept.redrawn[i].area(), c.mostRedrawn) << "frame " << i;
                }
            }
            EXPECT_EQ(kept.redrawn[0].area(), kWhole) << "the first frame is drawn whole";
        }
    }
}

TEST_F(FrameReuseTest, AFrameLikeTheLastDrawsNothingUntilThePixelsAreLost)
{
    Renderer* renderer = Director::getInstance()->getRenderer();
    struct Row {
        const char* name;
        FrameReuse reuse;
        std::function<void(Stage&)> between; // before the third frame
        bool thirdDraws;
        bool thirdWhole;
    };
    const Row rows[] = {
        {"kept, nothing changes", FrameReuse::Kept, [](Stage&) {}, false, false},
        {"kept, the pixels were lost", FrameReuse::Kept,
         [](Stage&) { Director::getInstance()->getRenderer()->redrawWhole(); }, true, true},
        {"kept, a sprite moves", FrameReuse::Kept, [](Stage& s) { s.a->setPositionX(44); }, true, false},
        {"shown, nothing changes", FrameReuse::Shown, [](Stage&) {}, false, false},
        {"shown, a sprite moves: the buffer holds nothing to build on", FrameReuse::Shown,
         [](Stage& s) { s.a->setPositionX(44); }, true, true},
        {"the clear colour changes", FrameReuse::Kept,
         [](Stage&) {
             Director::getInstance()->setClearColor(Color4F{0.2f, 0.0f, 0.0f, 1.0f});
         },
         true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::resetDirector();
        Director::getInstance()->setClearColor(Color4F{0.0f, 0.0f, 0.0f, 1.0f});
        renderer->setFrameReuse(row.reuse);
        Stage stage = build(false);
        frame();
        frame();
        EXPECT_FALSE(renderer->lastFrameDrew()) << "the second frame is the first one again";
        EXPECT_FALSE(Director::getInstance()->lastFrameDrew());
        row.between(stage);
        frame();
        EXPECT_EQ(renderer->lastFrameDrew(), row.thirdDraws);
        EXPECT_EQ(renderer->lastFrameRedrawn().area() == static_cast<long>(kWidth) * kHeight, row.thirdWhole);
    }
}

// On a surface that keeps no frame every frame is drawn whole; where only a small part of it moves,
// it is drawn from the pixels kept of an earlier frame with that part drawn anew over them. Each
// frame must come out as that frame drawn alone, and cost far fewer pixels.
TEST_F(FrameReuseTest, AFrameWhereOnlyAPartMovesIsDrawnFromKeptPixelsWhenTheSurfaceKeepsNone)
{
    struct Scene3 {
        Scene* scene = nullptr;
        Sprite* pulse = nullptr;
        Sprite* mover = nullptr;
    };
    const auto build = [](int frameIndex, bool bigMover) {
        Scene3 s;
        s.scene = Scene::create();
        Sprite* backdrop = Sprite::createWithTexture(solidTexture(kWidth, kHeight, Color4B{200, 150, 60, 255}));
        backdrop->setAnchorPoint(Vec2::zero());
        s.scene->addChild(backdrop);
        s.scene->addChild(LayerColor::create(Color4B{40, 60, 90, 120}));
        Sprite* top = Sprite::createWithTexture(patterned(60, 40, 2));
        top->setPosition(110, 40);
        s.scene->addChild(top);
        s.pulse = Sprite::createWithTexture(patterned(20, 20, 1));
        s.pulse->setPosition(50, 70);
        s.pulse->setScale(1.0f + 0.05f * static_cast<float>(frameIndex % 4));
        s.scene->addChild(s.pulse);
        if (bigMover) {
            s.mover = Sprite::createWithTexture(patterned(kWidth, kHeight, 3));
            s.mover->setPosition(80.0f + static_cast<float>(frameIndex), 60);
            s.scene->addChild(s.mover);
        }
        Director::getInstance()->runWithScene(s.scene);
        return s;
    };
    struct Row {
        const char* name;
        FrameReuse reuse;
        bool bigMover; // a picture as large as the screen moves as well
        bool saves;
    };
    const Row rows[] = {
        {"a part pulses, nothing kept", FrameReuse::None, false, true},
        {"a part pulses, the last frame shown", FrameReuse::Shown, false, true},
        {"the whole screen moves", FrameReuse::None, true, false},
    };
    constexpr int kFrames = 8;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Renderer* renderer = Director::getInstance()->getRenderer();
        // Each frame drawn alone, on a renderer that has kept nothing.
        std::vector<std::vector<uint8_t>> alone;
        double aloneDrawn = 0.0;
        for (int i = 0; i < kFrames; ++i) {
            test::resetDirector();
            renderer = Director::getInstance()->getRenderer();
            build(i, row.bigMover);
            frame();
            alone.push_back(renderer->readPixels(0, 0, kWidth, kHeight));
            aloneDrawn = renderer->getBlendedPixels() + renderer->getUnblendedPixels();
        }
        test::resetDirector();
        renderer = Director::getInstance()->getRenderer();
        renderer->setFrameReuse(row.reuse);
        Scene3 s = build(0, row.bigMover);
        double drawn = 0.0;
        for (int i = 0; i < kFrames; ++i) {
            s.pulse->setScale(1.0f + 0.05f * static_cast<float>(i % 4));
            if (s.mover != nullptr) {
                s.mover->setPosition(80.0f + static_cast<float>(i), 60);
            }
            frame();
            EXPECT_TRUE(renderer->readPixels(0, 0, kWidth, kHeight) == alone[i]) << "frame " << i << " differs";
            drawn = renderer->getBlendedPixels() + renderer->getUnblendedPixels();
        }
        if (row.saves) {
            EXPECT_LT(drawn, aloneDrawn - 0.5 * kWidth * kHeight);
        } else {
            EXPECT_DOUBLE_EQ(drawn, aloneDrawn);
        }
    }
}

// A dialog over the stage: what its panel hides is left out and a backdrop that stands still is shown
// from a kept copy. Frames drawn only where changed must still come out as if drawn whole, and see
// only what is drawn: a sprite moving wholly under the panel draws nothing.
TEST_F(FrameReuseTest, ADialogsLeftOutAndKeptBackdropAreSeenAsDrawn)
{
    struct Dialog {
        LayerColor* dim = nullptr;
        Sprite* panel = nullptr;
        Sprite* hidden = nullptr; // below the dim, wholly under the panel
    };
    struct Row {
        const char* name;
        std::function<void(Stage&, Dialog&, int)> change;
        long lastRedrawn; // most pixels drawn again in the last frame
    };
    const Row rows[] = {
        {"the dialog stands still", [](Stage&, Dialog&, int) {}, 0},
        {"a sprite moves wholly under the panel",
         [](Stage&, Dialog& d, int i) { d.hidden->setPosition(70.0f + 2.0f * i, 62.0f); }, 0},
        {"a sprite below the dim moves from the fourth frame on",
         [](Stage& s, Dialog&, int i) { s.a->setPositionX(40.0f + 3.0f * std::max(0, i - 3)); },
         static_cast<long>(kWidth) * kHeight},
        {"a sprite below the dim moves once, then stands still",
         [](Stage& s, Dialog&, int i) { s.a->setPositionX(i < 3 ? 40.0f : 46.0f); }, 0},
        {"the dim fades in", [](Stage&, Dialog& d, int i) { d.dim->setOpacity(static_cast<uint8_t>(60 + 20 * i)); },
         static_cast<long>(kWidth) * kHeight},
        {"the panel moves", [](Stage&, Dialog& d, int i) { d.panel->setPosition(60.0f + 2.0f * i, 50.0f); },
         static_cast<long>(kWidth) * kHeight},
    };
    constexpr int kFrames = 8;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::vector<uint8_t>> pixels[2];
        FrameDamage::Box last;
        for (const FrameReuse reuse : {FrameReuse::None, FrameReuse::Kept}) {
            test::resetDirector();
            Director::getInstance()->setClearColor(Color4F{0.0f, 0.0f, 0.0f, 1.0f});
            Renderer* renderer = Director::getInstance()->getRenderer();
            renderer->setFrameReuse(reuse);
            Stage stage = build(true);
            Dialog d;
            d.hidden = Sprite::createWithTexture(patterned(8, 8, 4));
            d.hidden->setPosition(70, 62);
            stage.scene->addChild(d.hidden, 5);
            d.dim = LayerColor::create(Color4B{0, 0, 0, 150});
            d.panel = Sprite::createWithTexture(solidTexture(40, 30, Color4B{20, 90, 200, 255}));
            d.panel->setAnchorPoint(Vec2::zero());
            d.panel->setPosition(60, 50);
            d.dim->addChild(d.panel);
            d.dim->setCutOut(d.panel);
            stage.scene->addChild(d.dim, 10);
            for (int i = 0; i < kFrames; ++i) {
                row.change(stage, d, i);
                frame();
                pixels[reuse == FrameReuse::Kept].push_back(renderer->readPixels(0, 0, kWidth, kHeight));
            }
            last = renderer->lastFrameRedrawn();
        }
        for (int i = 0; i < kFrames; ++i) {
            EXPECT_TRUE(pixels[1][i] == pixels[0][i]) << "frame " << i << " differs";
        }
        EXPECT_LE(last.area(), row.lastRedrawn);
    }
}

} // namespace
} // namespace engine
