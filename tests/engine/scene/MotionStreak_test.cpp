/*
 * Checks a streak by moving its head across a running scene and reading back both the point count
 * and the pixels. The fixture supplies one white streak, and sweep() draws a frame after each new
 * position, so the trail ages while it grows. A frame of zero length redraws the picture without
 * ageing the trail further.
 */
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/scene/MotionStreak.h"
#include "engine/scene/Scene.h"
#include "support/EngineTestSupport.h"

namespace engine {
namespace {

using test::colorNear;

constexpr float kStep = 1.0f / 60.0f;
constexpr Color4B kBlack{0, 0, 0, 255};
constexpr Color4B kWhite{255, 255, 255, 255};

class MotionStreakTest : public test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        streak = MotionStreak::create(1.0f, 10.0f, 10.0f, Color3B::white(), test::solidTexture(4, 4, kWhite));
        scene->addChild(streak);
    }
    // Moves the head in steps along y = 60, one step a frame.
    void sweep(float fromX, float toX, float step)
    {
        // The small margin keeps the last position when adding up a fractional step has rounded x
        // slightly past toX.
        for (float x = fromX; x <= toX + 1e-3f; x += step) {
            streak->setPosition(Vec2(x, 60));
            frame(kStep);
        }
    }
    Scene* scene = nullptr;
    MotionStreak* streak = nullptr;
};

TEST_F(MotionStreakTest, GrowsByTheMinimumSegmentAndFadesAway)
{
    sweep(20, 140, 5); // 25 positions, a point every 10 points of travel
    EXPECT_EQ(streak->getPointCount(), 13u);
    EXPECT_EQ(streak->getPosition(), Vec2(140, 60)) << "the streak still moves like any node";

    frame(0.0f);
    // The head passed x = 100 eight frames before the sweep ended, about 0.13 of the one-second
    // fade, hence the tolerance of 40.
    EXPECT_TRUE(colorNear(pixelAt(100, 60), Color4B{255, 255, 255, 255}, 40)) << "recent part nearly opaque";
    EXPECT_TRUE(colorNear(pixelAt(100, 70), kBlack, 0)) << "10 points wide";
    Color4B older = pixelAt(30, 60);
    EXPECT_LT(older.r, pixelAt(130, 60).r) << "older points have faded more";

    // 61 steps last just over a second, so even the newest point outlives its fade time.
    for (int i = 0; i < 61; ++i) {
        frame(kStep);
    }
    EXPECT_EQ(streak->getPointCount(), 0u);
    EXPECT_TRUE(colorNear(pixelAt(100, 60), kBlack, 0));
}

TEST_F(MotionStreakTest, DrawsInItsParentsSpaceWhereverItsParentIs)
{
    Node* holder = Node::create();
    // The head's y = 60 is in the holder's space, and 60 - 30 puts the trail at y = 30 on screen.
    holder->setPosition(Vec2(0, -30));
    scene->addChild(holder);
    streak->removeFromParent();
    holder->addChild(streak);
    sweep(20, 140, 10);
    EXPECT_TRUE(colorNear(pixelAt(100, 30), kWhite, 40));
    EXPECT_TRUE(colorNear(pixelAt(100, 60), kBlack, 0));
    streak->reset();
    EXPECT_EQ(streak->getPointCount(), 0u);
}

} // namespace
} // namespace engine
