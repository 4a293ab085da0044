/*
 * Runs the workshop scene under the Director and follows a round through it: the hives fall into
 * place, a tapped hive opens its BeeHomeLayer, and the GameOverBoard leads back to the hives or on
 * to another scene. Each test builds a new scene and moves time on with advance. Finished games
 * and clicked reward buttons are not played out but reported straight to the layer through
 * onBeeHomeGameDone and didClickItem. The saved items live in one store shared by the whole suite,
 * so they outlast a single test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "Classes/Reward/GameOverBoard.h"
#include "Classes/Reward/ItemManager.h"
#include "Classes/Scene/GameController.h"
#include "Classes/Work/BeeHomeLayer.h"
#include "Classes/Work/WorkLayer.h"
#include "Classes/util/STVisibleRect.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/core/UserDefault.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ControlButton.h"
#include "support/KitTestSupport.h"
#include "support/RewardTestSupport.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec2;

class WorkLayerTest : public engine::test::StageTest {
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps test programs that run at the same time out of each other's folder.
        s_dir = fs::temp_directory_path() / ("mellivo-work-" + std::to_string(getpid()));
        fs::create_directories(s_dir);
        engine::FileUtils::getInstance()->setWritablePath(s_dir.string());
        engine::UserDefault::getInstance()->resetForPath((s_dir / "UserDefault.sqlite").string());
        // The store has to point into the scratch folder by now, or the initial item data would be
        // written to another one.
        ItemManager::getInstance()->doFirstInstallDataInit();
    }
    static void TearDownTestSuite()
    {
        engine::UserDefault::getInstance()->resetForPath("");
        fs::remove_all(s_dir);
    }

    void SetUp() override
    {
        StageTest::SetUp();
        // A fixed seed makes choices drawn from the drand48 family repeat from run to run.
        srand48(5);
        engine::Scene* scene = WorkLayer::scene();
        ASSERT_NE(scene, nullptr);
        engine::Director::getInstance()->runWithScene(scene);
        work = dynamic_cast<WorkLayer*>(scene->getChildren().front());
        ASSERT_NE(work, nullptr);
        advance(0.05f);
    }

    // Null when no child carries the tag, which is how the tests tell that the board is closed.
    BeeHomeLayer* board() const
    {
        return dynamic_cast<BeeHomeLayer*>(work->getChildByTag(WorkLayer::kBeeHomeLayerTag));
    }

    // A tap on the hive with that tag, where it is now.
    void tapped(int tag)
    {
        // Tags start at 1 and the list at 0, so hive 2 is element 1.
        const auto& hive = work->getHiveButtons()[static_cast<size_t>(tag - 1)];
        engine::Touch* finger =
            began(hive->convertToWorldSpace(Vec2(hive->getContentSize().width / 2, hive->getContentSize().height / 2)));
        ended(finger);
    }

    static fs::path s_dir;
    // Not owned here: the pointer is good only while its scene lives, so a test that switches
    // scenes has to hold a reference of its own.
    WorkLayer* work = nullptr;
};

fs::path WorkLayerTest::s_dir;

struct HiveCase {
    int tag;
    Vec2 rest;
};

TEST_F(WorkLayerTest, HivesDropOneAfterAnotherAndSettleOnTheirPlaces)
{
    const HiveCase cases[] = {{1, {750, 190}}, {2, {285, 190}}, {3, {750, 575}}, {4, {285, 575}}};
    ASSERT_EQ(work->getHiveButtons().size(), 4u);
    advance(0.4f);
    // Hive 1 has started to fall, hive 2 still waits above the screen.
    EXPECT_LT(work->getHiveButtons()[0]->getPositionY(), 190.0f + 999.0f);
    // Hives start 1000 above their place: hive 2 is still at 1190, while hive 1 must be below
    // 1189.
    EXPECT_FLOAT_EQ(work->getHiveButtons()[1]->getPositionY(), 190.0f + 1000.0f);
    advance(3.5f);
    for (const HiveCase& c : cases) {
        SCOPED_TRACE(c.tag);
        const auto& hive = work->getHiveButtons()[static_cast<size_t>(c.tag - 1)];
        EXPECT_EQ(hive->getTag(), c.tag);
        EXPECT_NEAR(hive->getPositionX(), c.rest.x, 0.01f);
        EXPECT_NEAR(hive->getPositionY(), c.rest.y, 0.01f);
        EXPECT_FLOAT_EQ(hive->getScale(), 1.0f);
    }
}

TEST_F(WorkLayerTest, AHiveOpensItsBoardAndPlayAgainBringsTheHivesBack)
{
    advance(0.6f);
    // Tapped while still falling: the board opens at once for that hive.
    tapped(2);
    ASSERT_NE(board(), nullptr);
    EXPECT_EQ(board()->getHomeIndex(), 2);
    EXPECT_EQ(board()->getLocalZOrder(), WorkLayer::kZBeeHome);

    work->onBeeHomeGameDone(2);
    GameOverBoard* reward = nullptr;
    // The reward board is found by its type; the first match is kept.
    for (engine::Node* child : work->getChildren()) {
        reward = reward != nullptr ? reward : dynamic_cast<GameOverBoard*>(child);
    }
    ASSERT_NE(reward, nullptr);
    EXPECT_TRUE(ItemManager::getInstance()->isItemUnlocked(reward->getRewardName()));

    // The reward board closes itself before it tells the workshop.
    reward->disappear();
    work->didClickItem(GameOverBoard::kPlayAgainTag);
    // The old board is still there 0.4 s after play again and gone by 0.6 s; only then is the next
    // hive tapped.
    advance(0.4f);
    EXPECT_NE(board(), nullptr);
    advance(0.2f);
    EXPECT_EQ(board(), nullptr);
    tapped(4);
    ASSERT_NE(board(), nullptr);
    EXPECT_EQ(board()->getHomeIndex(), 4);
}

struct NextCase {
    const char* lastLocked; // the honey's reward
    const char* entry;
};

// The reward's kind decides the target: a Work item leads back into the work scene, a Dress item
// to the dress scene.
TEST_F(WorkLayerTest, NextGoesWhereTheRewardCanBeUsed)
{
    // The switch releases the scene; the layer is kept to be asked again.
    engine::RefPtr<WorkLayer> keep(work);
    engine::UserDefault* store = engine::UserDefault::getInstance();
    for (const NextCase& c : {NextCase{"Work/color/5.png", "GameController::enterWorkScene"},
                              NextCase{"Dress/weijin/8.png", "GameController::enterDressScene"}}) {
        SCOPED_TRACE(c.lastLocked);
        rewardtest::leaveLocked(c.lastLocked);
        work->onBeeHomeGameDone(0);
        work->didClickItem(GameOverBoard::kNextTag);
        EXPECT_EQ("GameController::" + std::string(GameController::getInstance()->getLastEnteredName()), c.entry);
        // Lets the transition run out before the next case asks for another switch.
        advance(GameController::kTransitionSeconds + 0.1f);
    }
    // Locks every item again, numbers 1 to count inclusive, because the unlocked ones would
    // otherwise stay in the suite's store for later tests.
    for (const RewardCategory& category : kRewardCategories) {
        for (int n = 1; n <= category.count; ++n) {
            store->setBoolForKey(ItemManager::itemName(category, n), false);
        }
    }
}

} // namespace
