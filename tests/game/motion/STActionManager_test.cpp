/*
 * Runs the shared animations on a plain node in a running scene and measures where they bring it.
 * Time moves only through advance(), which draws frames of a fixed 0.01 s, so each position or
 * scale can be read at a known moment. The actions made by the factory methods go through
 * sample(), while those that start themselves on a node are followed directly. The last test
 * watches particle bursts, which remove themselves from the node.
 */
#include "Classes/Component/STActionManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/FileUtils.h"
#include "engine/core/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "support/EngineTestSupport.h"

namespace {

using engine::Director;
using engine::Vec2;

// The moments that are checked are whole multiples of this step, so a sample falls on the end of a
// movement and not beside it.
constexpr float kStep = 0.01f;

class STActionManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::test::resetDirector();
        engine::Scene* scene = engine::Scene::create();
        // The node has to belong to the running scene, or drawing frames would not move its
        // actions on.
        Director::getInstance()->runWithScene(scene);
        node = engine::Node::create();
        node->setPosition(100, 200);
        scene->addChild(node);
    }
    void TearDown() override { engine::test::resetDirector(); }
    void advance(float seconds)
    {
        // Rounds to the nearest frame, because a difference such as 0.24 - 0.13 may come out just
        // below 11 steps.
        int frames = static_cast<int>(seconds / kStep + 0.5f);
        for (int i = 0; i < frames; ++i) {
            Director::getInstance()->drawFrame(kStep);
        }
    }
    // Runs the action and samples (scale x, scale y, x, y) after each of the given times.
    std::vector<std::vector<float>> sample(engine::Action* action, const std::vector<float>& times)
    {
        node->runAction(action);
        std::vector<std::vector<float>> out;
        float at = 0;
        for (float t : times) {
            // The times count from the start of the action and have to rise, as only the
            // difference is played: 0.13 and 0.24 give 13 frames and then 11.
            advance(t - at);
            at = t;
            out.push_back({node->getScaleX(), node->getScaleY(), node->getPositionX(), node->getPositionY()});
        }
        return out;
    }
    engine::Node* node = nullptr;
};

void expectNear(const std::vector<float>& actual, const std::vector<float>& expected)
{
    // The sizes have to match first, since the loop reads both lists with one index.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 0.002f) << "value " << i;
    }
}

TEST_F(STActionManagerTest, JellyStepsAreAbsoluteAndEndOffSquare)
{
    // Starting from 2 tells absolute steps from relative ones: the first step ends at 1.0 x 0.9,
    // where factors applied to the old scale would give 2.0 x 1.8.
    node->setScale(2.0f);
    engine::ActionInterval* jelly = STActionManager::getJellyAction();
    EXPECT_NEAR(jelly->getDuration(), 0.58f, 1e-5f);
    // The end of each of the six steps.
    auto seen = sample(jelly, {0.13f, 0.24f, 0.34f, 0.43f, 0.51f, 0.58f});
    const float expected[][2] = {{1.0f, 0.9f},  {0.92f, 1.0f}, {1.0f, 0.96f},
                                 {0.98f, 1.0f}, {1.0f, 0.99f}, {0.99f, 1.0f}};
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i + 1);
        expectNear({seen[i][0], seen[i][1]}, {expected[i][0], expected[i][1]});
    }
    // The last step leaves the node at 0.99 x 1.0, and nothing runs on to bring it back to square.
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(STActionManagerTest, PopOvershootsToOnePointTwoAndSettles)
{
    node->setScale(0.0f);
    engine::ActionInterval* pop = STActionManager::getScaleUpAndDownAnimaiton();
    EXPECT_NEAR(pop->getDuration(), 0.4f, 1e-5f);
    // The growth takes 0.35 s and the return to normal size the remaining 0.05 s.
    auto seen = sample(pop, {0.35f, 0.4f});
    expectNear({seen[0][0], seen[0][1]}, {1.2f, 1.2f});
    expectNear({seen[1][0], seen[1][1]}, {1.0f, 1.0f});
}

// The node drops 10 points in 0.1 s and needs 0.15 s to return. A delay shifts all of this: with
// 0.5 s it still rests at 200 at 0.5 s and is lowest at 0.6 s.
TEST_F(STActionManagerTest, SinkWaitsDipsAndComesBack)
{
    struct Case {
        float delay;
        std::vector<float> times;
        std::vector<float> ys;
    };
    const Case cases[] = {
        {0.0f, {0.1f, 0.25f}, {190, 200}},
        {0.5f, {0.5f, 0.6f, 0.75f}, {200, 190, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        // Both cases share one node, so each has to start from the same place.
        node->setPosition(100, 200);
        engine::ActionInterval* sink = STActionManager::getSinkAnimation(c.delay);
        EXPECT_NEAR(sink->getDuration(), c.delay + 0.25f, 1e-5f);
        auto seen = sample(sink, c.times);
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_NEAR(seen[i][3], c.ys[i], 0.01f) << "at " << c.times[i];
            EXPECT_EQ(seen[i][2], 100);
        }
    }
}

TEST_F(STActionManagerTest, FloatGoesUpAndDownForEver)
{
    STActionManager::runFloatAnimation(node, 0.5f);
    advance(0.5f);
    EXPECT_NEAR(node->getPositionY(), 210, 0.01f);
    advance(0.5f);
    EXPECT_NEAR(node->getPositionY(), 200, 0.01f);
    // A full round takes 1 s, so 10.25 s is ten rounds and half of the 0.5 s rise, which is 5 of
    // the 10 points.
    advance(10.25f);
    EXPECT_NEAR(node->getPositionY(), 205, 0.01f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    STActionManager::runFloatAnimation(nullptr, 1.0f);
}

// Strength stretches both the reach and the length: 1 swings 10 points over 0.24 s, 2 swings 20
// points over 0.48 s.
TEST_F(STActionManagerTest, ShakeScalesWithStrengthAndEndsWhereItStarted)
{
    STActionManager::shakeNode(node, 1.0f);
    advance(0.03f);
    EXPECT_NEAR(node->getPositionX(), 90, 0.01f);
    advance(0.06f);
    EXPECT_NEAR(node->getPositionX(), 110, 0.01f);
    advance(0.15f);
    EXPECT_NEAR(node->getPositionX(), 100, 0.01f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << "the shake lasts 0.24 s";

    STActionManager::shakeNode(node, 2.0f);
    advance(0.06f);
    EXPECT_NEAR(node->getPositionX(), 80, 0.01f);
    advance(0.42f);
    EXPECT_NEAR(node->getPositionX(), 100, 0.01f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    STActionManager::shakeNode(node, 0.0f);
    // One frame is enough for an action without length to finish and be removed.
    Director::getInstance()->drawFrame(kStep);
    EXPECT_EQ(node->getPosition(), Vec2(100, 200));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << "strength 0 is over at once";
    STActionManager::shakeNode(nullptr, 1.0f);
}

TEST_F(STActionManagerTest, StarBurstsSpreadOverTheNodeAndEachRemovesItselfWhenDone)
{
    ASSERT_TRUE(engine::test::ensureGL(64, 64));
    engine::FileUtils::getInstance()->setAssetRoot(MELLIVO_ASSET_DIR);
    node->setContentSize(engine::Size(300, 420));
    STActionManager::starInNode(node, 1);
    STActionManager::starInNode(node, 1);
    ASSERT_EQ(node->getChildrenCount(), 2u);
    for (engine::Node* child : node->getChildren()) {
        auto* stars = dynamic_cast<engine::ParticleSystem*>(child);
        ASSERT_NE(stars, nullptr);
        EXPECT_EQ(stars->getLocalZOrder(), 1);
        EXPECT_EQ(stars->getPosition(), Vec2(150, 210));
        // The spread to each side is 0.4 of the node's size: 120 of 300 and 168 of 420.
        EXPECT_NEAR(stars->getPosVar().x, 120, 0.01f);
        EXPECT_NEAR(stars->getPosVar().y, 168, 0.01f);
        EXPECT_TRUE(stars->isAutoRemoveOnFinish());
    }
    // The third burst starts 0.3 s after the others, so the removals can be told apart.
    advance(0.3f);
    STActionManager::starInNode(node, 1);
    ASSERT_EQ(node->getChildrenCount(), 3u);
    engine::Node* third = node->getChildren().back();
    // 0.6 s of emission and particles of up to 1.2 s each: the first two are gone by 1.8 s.
    advance(1.55f);
    // The first two are 1.85 s old here and must be gone. The third is 1.55 s old and may have
    // ended early, as its particles live for different times, so both none and one are accepted.
    ASSERT_LE(node->getChildrenCount(), 1u);
    if (node->getChildrenCount() == 1) {
        EXPECT_EQ(node->getChildren().front(), third);
    }
    // Now the third burst has reached 1.85 s too, past its longest possible life.
    advance(0.3f);
    EXPECT_EQ(node->getChildrenCount(), 0u);
    STActionManager::starInNode(nullptr, 1);
}

} // namespace
