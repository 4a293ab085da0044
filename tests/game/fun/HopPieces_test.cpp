// The bee's jump frames and hops, the endless backdrop and the sinking clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Classes/Fun/BackgroundLayer.h"
#include "Classes/Fun/ClippingSprite.h"
#include "Classes/Fun/MainRole.h"
#include "Classes/Scene/NotificationNames.h"
#include "engine/actions/Animate.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/EngineTestSupport.h"
#include "support/KitTestSupport.h"

namespace {

using HopPiecesTest = engine::test::StageTest;

TEST_F(HopPiecesTest, JumpFramesRunToTheFirstMissingPictureAndShareTheDuration)
{
    MainRole* bee = MainRole::create("Fun/run_1.png");
    ASSERT_NE(bee, nullptr);
    // The argument is only the beginning of a path: the pictures are numbered from 1 and loading
    // stops at the first gap.
    bee->setUpJumpAnimation("Fun/run_");
    ASSERT_EQ(bee->getJumpAnimation()->getFrameCount(), 6u) << "run_1 to run_6 exist, run_7 does not";
    stage->addChild(bee);

    engine::ActionInterval* jump = bee->getJumpAction(1.0f);
    EXPECT_FLOAT_EQ(jump->getDuration(), 1.0f);
    bee->runAction(jump);
    const auto& frames = bee->getJumpAnimation()->getFrames();
    for (int i = 0; i < 6; ++i) {
        // Six frames share one second, so each shows for 1/6 s. The checks fall at 1/12, 3/12,
        // 5/12 s and so on, away from the changes of frame, where rounding could pick either
        // picture.
        advance(i == 0 ? 1.0f / 12.0f : 1.0f / 6.0f); // the middle of frame i
        EXPECT_TRUE(bee->isFrameDisplayed(frames[static_cast<size_t>(i)].get())) << "frame " << i;
    }
    advance(0.5f);
    EXPECT_TRUE(bee->isFrameDisplayed(frames.back().get())) << "the last frame stays";

    MainRole* bare = MainRole::create("Fun/run_1.png");
    bare->setUpJumpAnimation("Fun/no_such_run_");
    EXPECT_EQ(bare->getJumpAnimation()->getFrameCount(), 0u);
    // Even without pictures the action keeps the length asked for, so anything timed by the jump
    // is not cut short.
    EXPECT_FLOAT_EQ(bare->getJumpAction(0.75f)->getDuration(), 0.75f);
}

TEST_F(HopPiecesTest, AHopLandsOnTheWorldPointWhereverTheParentSits)
{
    engine::Node* parent = engine::Node::create();
    // The shifted and halved parent makes world and local points differ: the goal (700, 410) is
    // (1000, 920) in the parent's space, so a hop that skipped the conversion would land
    // elsewhere.
    parent->setPosition(200.0f, -50.0f);
    parent->setScale(0.5f);
    stage->addChild(parent);
    MainRole* bee = MainRole::create("Fun/run_1.png");
    parent->addChild(bee);

    const engine::Vec2 goal(700.0f, 410.0f);
    bee->jumpTo(0.75f, goal, 120.0f);
    // At 0.4 of 0.75 s the straight line has risen from -50 to about 195. The bound of 230 can
    // therefore be passed only with the help of the arc.
    advance(0.4f);
    // Half way along the straight line from (200, -50), lifted by the arc (scaled with the parent).
    EXPECT_GT(parent->convertToWorldSpace(bee->getPosition()).y, 180.0f + 50.0f) << "up in the air";
    advance(0.4f);
    const engine::Vec2 landed = parent->convertToWorldSpace(bee->getPosition());
    EXPECT_NEAR(landed.x, goal.x, 0.01f);
    EXPECT_NEAR(landed.y, goal.y, 0.01f);
}

class BackdropTest : public engine::test::StageTest {
protected:
    BackgroundLayer* makeBackdrop()
    {
        BackgroundLayer* backdrop = BackgroundLayer::create({"Fun/bg_land.jpg"});
        stage->addChild(backdrop);
        return backdrop;
    }

    static float x(const BackgroundLayer* backdrop, size_t i) { return backdrop->getTiles()[i]->getPositionX(); }

    // One hop of the land game: a third of the width in 0.75 s, then a little rest.
    void hop(BackgroundLayer* backdrop)
    {
        // Three such steps of about 341.3 add up to one tile width.
        backdrop->stepRoll(0.75f, engine::Vec2(-1024.0f / 3.0f, 0.0f));
        advance(0.8f);
    }
};

TEST_F(BackdropTest, OnePictureMakesARingOfTwoTilesSideBySide)
{
    BackgroundLayer* backdrop = makeBackdrop();
    // One tile cannot cover the screen while it scrolls, so a single picture is used twice.
    ASSERT_EQ(backdrop->getTiles().size(), 2u);
    EXPECT_EQ(backdrop->getTiles()[0]->getTag(), 0);
    EXPECT_EQ(backdrop->getTiles()[1]->getTag(), 1);
    EXPECT_FLOAT_EQ(x(backdrop, 0), 512.0f);
    EXPECT_FLOAT_EQ(x(backdrop, 1) - x(backdrop, 0), backdrop->getTileWidth());
    // Each tile points to the other, which closes the ring.
    EXPECT_EQ(backdrop->getTiles()[0]->getnextNode(), backdrop->getTiles()[1].get());
    EXPECT_EQ(backdrop->getTiles()[1]->getnextNode(), backdrop->getTiles()[0].get());
    // A tile centred at -512 has its right edge at 0, so it has just left the screen and may be
    // moved round.
    EXPECT_FLOAT_EQ(backdrop->getWrapLimitX(), -512.0f);
}

TEST_F(BackdropTest, ManyHopsWrapTheTilesWithNoGapAndNoOverlap)
{
    BackgroundLayer* backdrop = makeBackdrop();
    const engine::Node* first = backdrop->getTiles()[0].get();
    advance(0.1f);
    // Twenty hops cover about 6827 units, more than six tile widths, so both tiles go round
    // several times and any drift has time to show.
    for (int i = 0; i < 20; ++i) {
        hop(backdrop);
        const float left = std::min(x(backdrop, 0), x(backdrop, 1));
        EXPECT_NEAR(std::fabs(x(backdrop, 1) - x(backdrop, 0)), 1024.0f, 0.05f) << "hop " << i;
        // The left tile's centre has to stay between -512 and 512: below that it should already
        // have wrapped, above it the left edge of the screen would be bare.
        EXPECT_GE(left, -512.0f) << "hop " << i;
        EXPECT_LE(left - 512.0f, 0.05f) << "the screen is always covered, hop " << i;
    }
    EXPECT_EQ(backdrop->getChildrenCount(), 2u) << "the same two tiles, moved, never new ones";
    EXPECT_EQ(backdrop->getChildren().front(), first);
}

TEST_F(BackdropTest, APausedGameNeverShowsAGapWhileAHopCarriesTheTilesOn)
{
    BackgroundLayer* backdrop = makeBackdrop();
    advance(0.1f);
    // Paused just as the hops start: the moves go on to their end, as the stones' do.
    engine::NotificationCenter::getInstance()->post(NotificationNames::kPauseGame);
    // Three hops bring the first tile to the wrap limit and the fourth goes past it, so a wrap has
    // to happen while the game is paused.
    for (int i = 0; i < 4; ++i) {
        backdrop->stepRoll(0.75f, engine::Vec2(-1024.0f / 3.0f, 0.0f));
        // 48 frames make 0.8 s, the whole hop. Checking after every frame catches a gap that would
        // have closed again by the end.
        for (int frame = 0; frame < 48; ++frame) {
            advance(1.0f / 60.0f);
            const float left = std::min(x(backdrop, 0), x(backdrop, 1));
            const float right = std::max(x(backdrop, 0), x(backdrop, 1));
            // A tile reaches 512 to either side of its centre, so these two lines compare the
            // outer edges of the pair with 0 and 1024.
            ASSERT_LE(left - 512.0f, 0.05f) << "hop " << i << ", frame " << frame << ": a gap on the left";
            ASSERT_GE(right + 512.0f, 1024.0f - 0.05f) << "hop " << i << ", frame " << frame << ": a gap on the right";
        }
    }
    engine::NotificationCenter::getInstance()->post(NotificationNames::kResumeGame);
    hop(backdrop);
    EXPECT_NEAR(std::fabs(x(backdrop, 1) - x(backdrop, 0)), 1024.0f, 0.05f);
}

TEST_F(BackdropTest, ALongerRingWrapsBehindTheRightmostTile)
{
    BackgroundLayer* backdrop = BackgroundLayer::create({"Fun/bg_land.jpg", "Fun/bg_river.jpg", "Fun/bg_land.jpg"});
    stage->addChild(backdrop);
    advance(0.1f);
    // Twelve hops move the ring by four tile widths, enough for each of the three tiles to wrap at
    // least once.
    for (int i = 0; i < 12; ++i) {
        hop(backdrop);
        std::vector<float> xs = {x(backdrop, 0), x(backdrop, 1), x(backdrop, 2)};
        // The order on screen changes with each wrap, so the positions are sorted before
        // neighbours are compared. A tile put behind the wrong one would leave a distance of 0 or
        // 2048.
        std::sort(xs.begin(), xs.end());
        EXPECT_NEAR(xs[1] - xs[0], 1024.0f, 0.05f) << "hop " << i;
        EXPECT_NEAR(xs[2] - xs[1], 1024.0f, 0.05f) << "hop " << i;
    }
}

// Clipping shows only in drawn pixels, so this test renders real frames and reads colours back.
class ClippingSpriteTest : public engine::test::GLTest {};

TEST_F(ClippingSpriteTest, TheSpriteSlidesDownInsideItsOwnRectangleAndTheNodeGoes)
{
    engine::Scene* scene = engine::Scene::create();
    engine::Layer* layer = engine::Layer::create();
    scene->addChild(layer);
    engine::Director::getInstance()->runWithScene(scene);

    engine::Texture2D* red = engine::test::solidTexture(40, 60, engine::Color4B{255, 0, 0, 255});
    engine::RefPtr<engine::SpriteFrame> picture(
        engine::SpriteFrame::createWithTexture(red, engine::Rect(0.0f, 0.0f, 40.0f, 60.0f)));
    ClippingSprite* clip = ClippingSprite::createWithSpriteFrame(picture.get());
    ASSERT_NE(clip, nullptr);
    clip->setPosition(80.0f, 60.0f); // covers x 60..100, y 30..90
    layer->addChild(clip);
    // Draws once without letting time pass, to see the sprite at rest.
    frame(0.0f);
    EXPECT_TRUE(engine::test::colorNear(pixelAt(80, 85), {255, 0, 0, 255}, 8));

    clip->disappear(1.0f);
    // Thirty frames are half of the one second slide.
    for (int i = 0; i < 30; ++i) {
        frame(1.0f / 60.0f);
    }
    // Half way: the sprite's top is at the middle of the rectangle; nothing shows under its edge.
    EXPECT_TRUE(engine::test::colorNear(pixelAt(80, 85), {0, 0, 0, 255}, 8));
    EXPECT_TRUE(engine::test::colorNear(pixelAt(80, 45), {255, 0, 0, 255}, 8));
    // Without clipping the half-sunk sprite would cover y 0 to 60, so both this point and the next
    // would be red; the rectangle ends at 30.
    EXPECT_TRUE(engine::test::colorNear(pixelAt(80, 25), {0, 0, 0, 255}, 8));
    EXPECT_TRUE(engine::test::colorNear(pixelAt(80, 5), {0, 0, 0, 255}, 8));
    // The sprite moves 60 units in a second, one per frame, so the tolerance allows for a single
    // frame of difference.
    EXPECT_NEAR(clip->getInnerSprite()->getPositionY(), 0.0f, 1.1f);

    // Brings the total to 62 frames, just past the end of the slide. From here on clip must not be
    // used, since the node has removed itself.
    for (int i = 0; i < 32; ++i) {
        frame(1.0f / 60.0f);
    }
    EXPECT_EQ(layer->getChildrenCount(), 0u) << "removed itself at the end";
    EXPECT_TRUE(engine::test::colorNear(pixelAt(80, 45), {0, 0, 0, 255}, 8));
}

} // namespace
