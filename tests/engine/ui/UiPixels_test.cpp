/*
 * Draws small scenes with OpenGL and judges them by the pixels read back. The fixture runs a scene
 * on top of a base that supplies the GL context, frame drawing and single-pixel reads. Text is
 * measured by the box around its lit pixels, because glyph shapes are not fixed to the pixel,
 * while panels, clipping and the scroll view are probed at chosen points just inside and outside
 * their edges. A change to the scene shows only after another frame has been drawn, so each check
 * follows a draw.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/FontCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/ClippingRectNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"
#include "support/EngineTestSupport.h"

namespace engine {
namespace {

using test::colorNear;

const std::string kFont = std::string(MELLIVO_ASSET_DIR) + "/fonts/Sign Painter's Gothic SmC JL.ttf";
constexpr Color4B kBlack{0, 0, 0, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};

// The box around every pixel brighter than the black background, in layout points.
struct Lit {
    // The empty box is inside out, so the first lit pixel sets all four sides through min and max,
    // and a maximum still at -1 means nothing was lit.
    int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
    bool any() const { return maxX >= 0; }
    // Has a meaning only when any() is true; for an empty box it averages the starting values.
    float midX() const { return (minX + maxX) / 2.0f; }
    float midY() const { return (minY + maxY) / 2.0f; }
    Color4B brightest{0, 0, 0, 0};
};

class UiPixelsTest : public test::GLTest {
protected:
    void SetUp() override
    {
        // The base has to run first, since the scene and its drawing rely on what it prepares.
        GLTest::SetUp();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    Lit litBox()
    {
        // Draws the scene as it is now, so callers need no frame of their own.
        frame();
        std::vector<uint8_t> rows = Director::getInstance()->getRenderer()->readPixels(0, 0, kWidth, kHeight);
        Lit lit;
        for (int row = 0; row < kHeight; ++row) {
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t* p = &rows[(static_cast<size_t>(row) * kWidth + x) * 4];
                // The strongest channel decides, so pure red text counts as much as white, while
                // the faint rims of smoothed glyphs are left out.
                if (std::max({p[0], p[1], p[2]}) < 60) {
                    continue;
                }
                // Compares the channel sums to keep the pixel nearest the full text colour, away
                // from the blended edges.
                if (p[0] + p[1] + p[2] > lit.brightest.r + lit.brightest.g + lit.brightest.b) {
                    lit.brightest = Color4B{p[0], p[1], p[2], p[3]};
                }
                // The rows come top first while layout points count from the bottom, so row 0 is
                // the highest y.
                int y = kHeight - 1 - row;
                lit.minX = std::min(lit.minX, x);
                lit.maxX = std::max(lit.maxX, x);
                lit.minY = std::min(lit.minY, y);
                lit.maxY = std::max(lit.maxY, y);
            }
        }
        return lit;
    }
    // The label's area is 120 x 80 with its lower left at (20, 20).
    Label* areaLabel(const std::string& text, TextHAlignment h, TextVAlignment v)
    {
        Label* label = Label::create(text, kFont, 20, Size(120, 80), h, v);
        // With the anchor at zero the position names the lower left corner, not the middle.
        label->setAnchorPoint(Vec2::zero());
        label->setPosition(Vec2(20, 20));
        scene->addChild(label);
        return label;
    }
    Scene* scene = nullptr;
};

TEST_F(UiPixelsTest, LabelTextIsAlignedInsideItsArea)
{
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        const char* where;
    };
    const Case cases[] = {
        {TextHAlignment::Left, TextVAlignment::Top, "left top"},
        {TextHAlignment::Center, TextVAlignment::Center, "centre centre"},
        {TextHAlignment::Right, TextVAlignment::Bottom, "right bottom"},
        {TextHAlignment::Left, TextVAlignment::Bottom, "left bottom"},
        {TextHAlignment::Right, TextVAlignment::Top, "right top"},
    };
    for (const Case& c : cases) {
        Label* label = areaLabel("HIVE", c.h, c.v);
        EXPECT_EQ(label->getContentSize(), Size(120, 80));
        Lit lit = litBox();
        // Stops here if nothing was drawn, since the empty box would make the checks below
        // misleading.
        ASSERT_TRUE(lit.any()) << c.where;
        // The area of 120 x 80 from (20, 20) covers pixels 20..139 across and 20..99 up, and no
        // ink may leave it.
        EXPECT_GE(lit.minX, 20) << c.where;
        EXPECT_LE(lit.maxX, 139) << c.where;
        EXPECT_GE(lit.minY, 20) << c.where;
        EXPECT_LE(lit.maxY, 99) << c.where;
        // Left and right allow 6 points between the ink and the side, 26 and 133, for the blank
        // margin of a glyph. The middle is 20 + 60 = 80.
        switch (c.h) {
        case TextHAlignment::Left:
            EXPECT_LE(lit.minX, 26) << c.where;
            break;
        case TextHAlignment::Center:
            EXPECT_NEAR(lit.midX(), 80, 4) << c.where;
            break;
        case TextHAlignment::Right:
            EXPECT_GE(lit.maxX, 133) << c.where;
            break;
        }
        // The vertical slack is wider, 14 points at the top and bottom, because a line of text is
        // higher than the letters in it. The middle is 20 + 40 = 60.
        switch (c.v) {
        case TextVAlignment::Top:
            EXPECT_GE(lit.maxY, 85) << c.where;
            break;
        case TextVAlignment::Center:
            EXPECT_NEAR(lit.midY(), 60, 6) << c.where;
            break;
        case TextVAlignment::Bottom:
            EXPECT_LE(lit.minY, 34) << c.where;
            break;
        }
        // Otherwise the next case would measure both labels in one box.
        label->removeFromParent();
    }
}

TEST_F(UiPixelsTest, LabelWrapsAtWordsAndIsCutAtTheBottomOfItsArea)
{
    Label* label = areaLabel("bee bee bee bee bee bee bee bee bee bee bee bee bee bee bee bee bee bee bee bee",
                             TextHAlignment::Left, TextVAlignment::Top);
    // The list of lines also holds those that are cut off, so it may be longer than what is seen.
    EXPECT_GT(label->getLines().size(), 4u) << "more lines than the area holds";
    // Beginning with b and ending with e also means that the space at a break belongs to neither
    // line.
    for (const std::string& line : label->getLines()) {
        EXPECT_EQ(line.front(), 'b') << "lines break between words: \"" << line << "\"";
        EXPECT_EQ(line.back(), 'e') << "lines break between words: \"" << line << "\"";
    }
    Lit lit = litBox();
    EXPECT_GE(lit.minY, 20);
    EXPECT_LE(lit.maxY, 99);
    // A single line of size 20 could not span this height.
    EXPECT_GT(lit.maxY - lit.minY, 50) << "several lines fill the area";

    label->setDimensions(Size(40, 80));
    Label* word = areaLabel("honeycombhoneycomb", TextHAlignment::Left, TextVAlignment::Top);
    // There is no space to break at in the word, so a width of 40 forces a cut inside it.
    word->setDimensions(Size(40, 80));
    EXPECT_GT(word->getLines().size(), 1u) << "a word wider than the area is cut between letters";
}

TEST_F(UiPixelsTest, LabelLaysOutAgainWhenItsTextChanges)
{
    // No area is given, so the content size comes from the text itself and has to change with it.
    Label* label = Label::create("I", kFont, 30);
    label->setPosition(Vec2(80, 60));
    label->setColor(Color3B{255, 0, 0});
    scene->addChild(label);
    float narrow = label->getContentSize().width;
    Lit before = litBox();
    label->setString("IIIIII");
    // Six letters should be about six times as wide; three leaves room for the font's spacing. The
    // ink is checked as well, so a new size with the old picture would fail.
    EXPECT_GT(label->getContentSize().width, narrow * 3);
    Lit after = litBox();
    EXPECT_GT(after.maxX - after.minX, (before.maxX - before.minX) * 3);
    Color4B ink = after.brightest;
    EXPECT_GT(ink.r, 100);
    EXPECT_LT(ink.g, 40) << "the label's colour tints the text";

    // An empty text must also wipe the picture of the old one.
    label->setString("");
    EXPECT_FALSE(litBox().any());
}

TEST_F(UiPixelsTest, LabelWithoutItsFontKeepsItsPlace)
{
    // A missing font is logged once per process; start as a fresh one would.
    engine::FontCache::getInstance()->removeAllFonts();
    size_t mark = LogRing::mark();
    Label* label = Label::create("text", "fonts/no such font.ttf", 20, Size(50, 20));
    ASSERT_NE(label, nullptr);
    scene->addChild(label);
    // Layout may rely on the size asked for, even though there are no glyphs to draw.
    EXPECT_EQ(label->getContentSize(), Size(50, 20));
    EXPECT_TRUE(LogRing::containsSince(mark, "cannot open the font"));
    EXPECT_FALSE(litBox().any());
}

// 30 x 30: 10-point corners in red, edges in green, the centre in blue.
Texture2D* ninePatch()
{
    std::vector<uint8_t> px(30 * 30 * 4);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            // Columns and rows 0..9 and 20..29 are the borders. (5, 5) is border both ways and so
            // red, (15, 5) one way and green, (15, 15) neither and blue. The picture is the same
            // upside down, so the row order cannot matter.
            bool edgeX = x < 10 || x >= 20;
            bool edgeY = y < 10 || y >= 20;
            Color4B c = edgeX && edgeY ? kRed : (edgeX || edgeY ? kGreen : kBlue);
            uint8_t* p = &px[(static_cast<size_t>(y) * 30 + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = 255;
        }
    }
    return Texture2D::createWithPixels(px.data(), 30, 30);
}

// Corners keep their 10 points, so they end at 20 and begin again at 120 across and 90 up. Plain
// stretching would make them 40 x 30, and the probe at (23, 23) would be red instead of blue.
TEST_F(UiPixelsTest, NineSliceKeepsItsCornersWhenStretched)
{
    NineSliceSprite* panel = NineSliceSprite::createWithTexture(ninePatch(), Rect(0, 0, 30, 30), Rect(10, 10, 10, 10));
    panel->setAnchorPoint(Vec2::zero());
    panel->setPosition(Vec2(10, 10));
    panel->setPreferredSize(Size(120, 90)); // covers 10..130 x 10..100
    scene->addChild(panel);
    frame();
    struct Probe {
        float x, y;
        Color4B expected;
    };
    const Probe probes[] = {
        {12, 12, kRed},  {18, 18, kRed},   {127, 12, kRed},   {122, 18, kRed},   {12, 97, kRed},
        {127, 97, kRed}, {23, 15, kGreen}, {117, 95, kGreen}, {15, 23, kGreen},  {125, 87, kGreen},
        {70, 55, kBlue}, {23, 23, kBlue},  {117, 87, kBlue},  {135, 55, kBlack}, {70, 104, kBlack},
    };
    for (const Probe& p : probes) {
        // Allows a little colour difference, since stretched texels may be blended with their
        // neighbours.
        EXPECT_TRUE(colorNear(pixelAt(p.x, p.y), p.expected, 8)) << "at " << p.x << ", " << p.y;
    }
}

// The corners need 10 + 10 points each way but the panel has only 10, so each is halved to 5,
// nothing is left for the middle, and four red corners meet.
TEST_F(UiPixelsTest, NineSliceSmallerThanItsCapsShrinksThem)
{
    NineSliceSprite* panel = NineSliceSprite::createWithTexture(ninePatch(), Rect(0, 0, 30, 30), Rect(10, 10, 10, 10));
    panel->setAnchorPoint(Vec2::zero());
    panel->setPosition(Vec2(10, 10));
    panel->setPreferredSize(Size(10, 10));
    scene->addChild(panel);
    frame();
    for (Vec2 p : {Vec2(11, 11), Vec2(18, 11), Vec2(11, 18), Vec2(18, 18)}) {
        EXPECT_TRUE(colorNear(pixelAt(p.x, p.y), kRed, 8)) << "at " << p.x << ", " << p.y;
    }
    // The panel ends at x 20, so full-size corners spilling over would show here.
    EXPECT_TRUE(colorNear(pixelAt(22, 15), kBlack, 0));
}

// Larger than the clipping rectangles used with it, so the edges the probes find are those of the
// clipping.
LayerColor* whiteFill()
{
    return LayerColor::create(kWhite, 160, 120);
}

// A nested rectangle can only narrow the outer one. (110, 85) is in the outer alone and stays
// white; (130, 50) is in the inner alone and stays black.
TEST_F(UiPixelsTest, ClippingHidesWhatLiesOutsideItsRectangle)
{
    ClippingRectNode* outer = ClippingRectNode::create(Rect(40, 30, 80, 60));  // 40..120 x 30..90
    ClippingRectNode* inner = ClippingRectNode::create(Rect(100, 20, 60, 60)); // overlap: 100..120 x 30..80
    LayerColor* fill = whiteFill();
    LayerColor* innerFill = whiteFill();
    innerFill->setColor(Color3B{0, 0, 255});
    outer->addChild(fill);
    // Added after the white fill, so the blue is drawn over it where both show.
    outer->addChild(inner);
    inner->addChild(innerFill);
    scene->addChild(outer);
    frame();
    struct Probe {
        float x, y;
        Color4B expected;
    };
    const Probe probes[] = {
        {20, 20, kBlack}, {130, 100, kBlack}, {60, 50, kWhite},  {60, 95, kBlack},
        {110, 50, kBlue}, {110, 85, kWhite},  {130, 50, kBlack}, {110, 25, kBlack},
    };
    for (const Probe& p : probes) {
        EXPECT_TRUE(colorNear(pixelAt(p.x, p.y), p.expected, 0)) << "at " << p.x << ", " << p.y;
    }
    outer->setClippingEnabled(false);
    frame();
    EXPECT_TRUE(colorNear(pixelAt(20, 20), kWhite, 0)) << "switched off, nothing is clipped";
}

TEST_F(UiPixelsTest, ClippingFollowsTheNodeAndWorksInARenderTarget)
{
    // Made without a rectangle, it clips to its own content box, which moves and grows with the
    // node: from 8 to 8 + 16 x 2 = 40.
    ClippingRectNode* clip = ClippingRectNode::create();
    clip->setContentSize(Size(16, 16));
    clip->setPosition(Vec2(8, 8));
    clip->setScale(2.0f); // the content box covers 8..40 in the target
    clip->addChild(whiteFill());

    Renderer* renderer = Director::getInstance()->getRenderer();
    GLuint colour = 0;
    GLuint fbo = 0;
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // The calls above changed bindings without the renderer knowing, so whatever state it
    // remembers must be dropped before it draws. The same goes for the deletions at the end.
    renderer->invalidateState();

    renderer->beginFrame(Rect(0, 0, kWidth, kHeight), Rect(0, 0, kWidth, kHeight), Color4F{0, 0, 0, 1});
    renderer->pushScissor(Rect(0, 0, 4, 4)); // the screen's clipping must not reach into the target
    // Pushes and pops nest: the target goes on after the scissor and comes off before it.
    renderer->pushRenderTarget(fbo, Rect(0, 0, 64, 64), Rect(0, 0, 64, 64));
    glClearColor(0, 0, 0, 0);
    // A clear obeys the scissor too. Starting from alpha 0 lets alpha alone tell drawn pixels from
    // untouched ones.
    glClear(GL_COLOR_BUFFER_BIT);
    // The node is in no scene, so it is visited directly with a neutral transform, opacity and
    // colour.
    clip->visit(renderer, AffineTransform::identity(), 255, Color3B::white());
    // Has to happen while the target is still bound; after the pop the read would come from
    // elsewhere.
    std::vector<uint8_t> rows = renderer->readPixels(0, 0, 64, 64);
    renderer->popRenderTarget();
    renderer->popScissor();
    renderer->endFrame();
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &colour);
    renderer->invalidateState();

    // Turns the y upwards as litBox does, 63 being the top row, and picks the fourth byte, the
    // alpha.
    auto alphaAt = [&](int x, int y) { return rows[(static_cast<size_t>(63 - y) * 64 + x) * 4 + 3]; };
    EXPECT_EQ(alphaAt(10, 10), 255);
    EXPECT_EQ(alphaAt(38, 38), 255);
    // These lie just left of 8, right of 40 and above 40.
    EXPECT_EQ(alphaAt(5, 20), 0);
    EXPECT_EQ(alphaAt(42, 20), 0);
    EXPECT_EQ(alphaAt(20, 45), 0);
}

TEST_F(UiPixelsTest, ScrollViewShowsOnlyItsViewport)
{
    ScrollView* view = ScrollView::create(Size(60, 40));
    view->setPosition(Vec2(50, 40)); // 50..110 x 40..80
    view->setContentSize(Size(300, 300));
    // The content is larger than the view both ways and covers it at each offset in its range, so
    // the green must stop at the view's own edges.
    view->getContainer()->addChild(LayerColor::create(kGreen, 300, 300));
    scene->addChild(view);
    frame();
    EXPECT_TRUE(colorNear(pixelAt(80, 60), kGreen, 0));
    EXPECT_TRUE(colorNear(pixelAt(80, 90), kBlack, 0));
    EXPECT_TRUE(colorNear(pixelAt(120, 60), kBlack, 0));
    EXPECT_TRUE(colorNear(pixelAt(45, 60), kBlack, 0));
}

} // namespace
} // namespace engine
