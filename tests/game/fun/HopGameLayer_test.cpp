// The land and river games end to end on a headless stage: the entrance, hops, a wrong stone and
// the restart, the win with its reward (the requested one first) and the board's buttons.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <unistd.h>

#include "Classes/Fun/BackgroundLayer.h"
#include "Classes/Fun/ClippingSprite.h"
#include "Classes/Fun/LandGameLayer.h"
#include "Classes/Fun/MainRole.h"
#include "Classes/Fun/RiverGameLayer.h"
#include "Classes/Reward/GameOverBoard.h"
#include "Classes/Reward/ItemManager.h"
#include "Classes/Scene/GameController.h"
#include "Classes/Scene/GameManager.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/UserDefault.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/KitTestSupport.h"

namespace {

namespace fs = std::filesystem;
constexpr float kW = 1024.0f;

// What differs between the two games, so that each test body is written once and run for both.
struct GameCase {
    const char* name;
    std::function<engine::Scene*()> scene;
    // How far the backdrop moves left in one hop: about 341.3 in the land game and 292.6 in the
    // river game. The stones move 341.3 in both.
    float backdropStep;
    const char* vehicle;
};

const GameCase kGames[] = {
    {"LandGameLayer", [] { return LandGameLayer::scene(); }, kW / 3.0f, "Fun/stone.png"},
    {"RiverGameLayer", [] { return RiverGameLayer::scene(); }, kW / 3.5f, "Fun/chuan_2.png"},
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// GameCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const GameCase& game, std::ostream* os)
{
    *os << game.name;
}

// StageTest takes no parameter itself, so the parameter interface is added as a second base.
class HopGameTest : public engine::test::StageTest, public ::testing::WithParamInterface<GameCase> {
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps test processes running side by side out of each other's saved data.
        // Within one process the tests of this suite share the file.
        s_dir = fs::temp_directory_path() / ("mellivo-hop-" + std::to_string(getpid()));
        fs::create_directories(s_dir);
        engine::UserDefault::getInstance()->resetForPath((s_dir / "UserDefault.sqlite").string());
    }

    static void TearDownTestSuite()
    {
        // The store is pointed away from the file before the directory that holds it is deleted.
        engine::UserDefault::getInstance()->resetForPath("");
        fs::remove_all(s_dir);
    }

    void SetUp() override
    {
        StageTest::SetUp();
        GameManager::getInstance();
        ItemManager::getInstance()->doFirstInstallDataInit();
        // The controller is a singleton, so a request left by an earlier test would otherwise
        // decide the reward in this one.
        GameController::getInstance()->requestKey.clear();
        srand48(5);
    }

    // Seeds right before the scene is built, so the same seed gives the same stones whatever ran
    // earlier, and replaces whatever scene was on.
    HopGameLayer* start(long seed = 5)
    {
        srand48(seed);
        engine::Scene* scene = GetParam().scene();
        engine::Director::getInstance()->replaceScene(scene);
        return current();
    }

    // The game on stage (the incoming one during a fade).
    static HopGameLayer* current()
    {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (scene == nullptr || scene->getChildren().empty()) {
            return nullptr;
        }
        // Relies on the game layer being the first child of its scene; for a scene of another kind
        // the cast gives null.
        return dynamic_cast<HopGameLayer*>(scene->getChildren().front());
    }

    // Finds the column at step 1 and returns its front-most stone of the type. Null can mean that
    // the type is missing there or that no column is at step 1.
    static Barrier* activeStone(HopGameLayer* game, BarrierType type)
    {
        BarrierLayer* grid = game->getGrid();
        for (int c = 0; c < BarrierLayer::kColumns; ++c) {
            if (grid->getBarrier(c, 0)->getCurrentStep() != 1) {
                continue;
            }
            for (int r = 0; r < BarrierLayer::kRows; ++r) {
                if (grid->getBarrier(c, r)->getType() == type) {
                    return grid->getBarrier(c, r);
                }
            }
        }
        return nullptr;
    }

    // The node must not be null and must have a parent. Callers that look for a wrong stone
    // therefore check that one exists first.
    void tap(const engine::Node* node)
    {
        engine::Touch* touch = began(node->getParent()->convertToWorldSpace(node->getPosition()), ++m_id);
        advance(1.0f / 60.0f);
        ended(touch);
    }

    // Taps the safe stone of the active column and waits for the hop to end.
    void safeHop(HopGameLayer* game)
    {
        Barrier* target = activeStone(game, kBarrierTypeTarget);
        // A fatal assertion leaves only this helper, not the test that called it, so the caller's
        // own checks still run afterwards.
        ASSERT_NE(target, nullptr);
        tap(target);
        // A little longer than the hop, so that the next column is in place before the next tap.
        advance(0.8f);
    }

    // A game whose active column holds a wrong stone from the start.
    HopGameLayer* startWithWrongStone()
    {
        // Each try starts a whole new game; no time passes between tries, so the returned game is
        // still at the beginning of its entrance.
        for (long seed = 1; seed < 300; ++seed) {
            HopGameLayer* game = start(seed);
            if (activeStone(game, kBarrierTypeWrong) != nullptr) {
                return game;
            }
        }
        return nullptr;
    }

    // Looks through the game's direct children by type; null means that the game has not been won
    // yet.
    static GameOverBoard* board(HopGameLayer* game)
    {
        for (engine::Node* child : game->getChildren()) {
            if (auto* found = dynamic_cast<GameOverBoard*>(child)) {
                return found;
            }
        }
        return nullptr;
    }

    static fs::path s_dir;
    int m_id = 0;
};

fs::path HopGameTest::s_dir;

TEST_P(HopGameTest, TheBeeHopsInAndTapsWorkOnlyAfterTwoSeconds)
{
    HopGameLayer* game = start();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getClassName(), GetParam().name);
    EXPECT_FALSE(game->getBackground()->isVisible());
    // 512 - 2 * 292.6 is about -73, so the bee starts beyond the left edge.
    EXPECT_NEAR(game->getBee()->getPositionX(), 512.0f - 2.0f * kW / 3.5f, 0.01f);

    // The tap comes at about 1.2 s and the check at 1.8 s, both inside the entrance. The next step
    // goes to about 2.1 s, when the grid has been opened.
    advance(1.2f);
    tap(activeStone(game, kBarrierTypeTarget));
    advance(0.6f);
    EXPECT_EQ(game->getHopCount(), 0);
    EXPECT_TRUE(game->getGrid()->isGameOver());

    advance(0.3f);
    EXPECT_FALSE(game->getGrid()->isGameOver());
    EXPECT_NEAR(game->getBee()->getPositionX(), 512.0f, 0.5f) << "the entrance ends on the centre";
    const float tileX = game->getBackdrop()->getTiles()[0]->getPositionX();
    Barrier* target = activeStone(game, kBarrierTypeTarget);
    const float stoneX = target->getPositionX();
    safeHop(game);
    EXPECT_EQ(game->getHopCount(), 1);
    // The stone scrolls from 853.3 to 512, which puts it under the bee: the bee seems to travel
    // while the world moves.
    EXPECT_NEAR(target->getPositionX(), stoneX - kW / 3.0f, 0.01f);
    EXPECT_NEAR(game->getBackdrop()->getTiles()[0]->getPositionX(), tileX - GetParam().backdropStep, 0.01f);
    EXPECT_NEAR(game->getBee()->getPositionX(), 512.0f, 0.5f) << "the bee's x never changes";
    // The bee's height does follow the row of the stone; it comes to rest 180 above the stone's
    // centre.
    EXPECT_NEAR(game->getBee()->getPositionY(), target->getPositionY() + 180.0f, 0.5f);
}

TEST_P(HopGameTest, AWrongStoneSinksTheBeeAndAFreshGameStartsAfterThreeSeconds)
{
    HopGameLayer* game = startWithWrongStone();
    ASSERT_NE(game, nullptr);
    advance(2.1f);
    Barrier* wrong = activeStone(game, kBarrierTypeWrong);
    tap(wrong);
    EXPECT_TRUE(game->getGrid()->isGameOver());
    EXPECT_EQ(game->getHopCount(), 0);

    // These two waits end 0.7 s and 1.05 s after the release, on either side of the moment when
    // stone and bee disappear.
    advance(0.7f);
    EXPECT_TRUE(game->getBee()->isVisible());
    EXPECT_EQ(wrong->getOpacity(), 255) << "the bee still lands on it";
    advance(0.35f);
    EXPECT_FALSE(game->getBee()->isVisible());
    EXPECT_EQ(wrong->getOpacity(), 0);
    bool sinking = false;
    for (engine::Node* child : game->getChildren()) {
        // The real bee is only hidden; the sinking is shown by a clipping sprite added to the game
        // in its place.
        sinking = sinking || dynamic_cast<ClippingSprite*>(child) != nullptr;
    }
    EXPECT_TRUE(sinking);

    const size_t mark = engine::LogRing::mark();
    // The stones have scrolled by now, so this is a target in the next column. It would be a valid
    // tap if the game were not over.
    Barrier* next = activeStone(game, kBarrierTypeTarget);
    ASSERT_NE(next, nullptr) << "every column holds a safe stone";
    tap(next);
    EXPECT_FALSE(engine::LogRing::containsSince(mark, "runJumpFrameAnimation")) << "no tap gets through";
    // Since the wrong tap 0.7 + 0.35 + 0.02 + 1.85 = 2.92 s have passed, so the old game still
    // stands; another 0.1 s crosses the three second mark.
    advance(1.85f);
    EXPECT_EQ(current(), game);
    advance(0.1f);
    HopGameLayer* fresh = current();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, game);
    EXPECT_EQ(fresh->getClassName(), GetParam().name);
    EXPECT_EQ(fresh->getHopCount(), 0);
}

TEST_P(HopGameTest, TheStartOverQuestionKeepsTheStonesFromBeingTapped)
{
    HopGameLayer* game = start();
    advance(2.1f);
    game->keyBackClicked();
    advance(0.5f);
    ASSERT_TRUE(GameManager::getInstance()->getDialogIsShowing());
    tap(activeStone(game, kBarrierTypeTarget));
    // Long enough for a whole hop, so the count would show one if the tap had reached the grid
    // behind the dialog.
    advance(0.8f);
    EXPECT_EQ(game->getHopCount(), 0);
}

TEST_P(HopGameTest, LeavingWhileTheBeeSinksIsNotUndoneByTheRestart)
{
    HopGameLayer* game = startWithWrongStone();
    ASSERT_NE(game, nullptr);
    advance(2.1f);
    tap(activeStone(game, kBarrierTypeWrong));
    // Half a second before the restart is due. The wait after the scene change runs past that
    // moment, so a restart still pending would have replaced the home scene.
    advance(2.5f);
    GameController::getInstance()->enterHomeScene(); // the fade outlasts the pending restart
    advance(2.0f);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene()->getChildren().front()->getClassName(), "HomeScene");
}

TEST_P(HopGameTest, TheFifteenthSafeHopWinsAndTheBoardComesTwoSecondsLater)
{
    HopGameLayer* game = start();
    advance(2.1f);
    for (int i = 0; i < 14; ++i) {
        safeHop(game);
    }
    // One hop short of the win, nothing of the ending may exist yet.
    EXPECT_EQ(game->getHopCount(), 14);
    EXPECT_TRUE(game->getGrid()->isVisible());
    EXPECT_EQ(game->getVehicle(), nullptr);
    EXPECT_EQ(board(game), nullptr);

    Barrier* last = activeStone(game, kBarrierTypeTarget);
    tap(last);
    // Checked straight after the tap, with no wait: the grid is hidden and the vehicle and board
    // are created at the release, not when the bee lands.
    EXPECT_FALSE(game->getGrid()->isVisible());
    ASSERT_NE(game->getVehicle(), nullptr);
    GameOverBoard* shown = board(game);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(ItemManager::getInstance()->isItemUnlocked(shown->getRewardName())) << "stored at once";
    advance(1.9f);
    // The board is already a child of the game but stays at scale 0 until two seconds have passed;
    // at 1.9 s it is still unseen, at 2.5 s it is opening.
    EXPECT_FLOAT_EQ(shown->getBoardSprite()->getScale(), 0.0f);
    advance(0.6f);
    EXPECT_GT(shown->getBoardSprite()->getScale(), 0.5f);
    EXPECT_EQ(game->getBee()->getOpacity(), 0) << "the bee has gone onto the vehicle";
}

TEST_P(HopGameTest, ARequestedItemIsTheRewardAndTheRequestIsCleared)
{
    const std::vector<std::string> locked = ItemManager::getInstance()->_getUnlockItems();
    ASSERT_FALSE(locked.empty());
    // A copy is kept because the game empties requestKey when it gives the reward.
    const std::string wanted = locked.back();
    GameController::getInstance()->requestKey = wanted;
    HopGameLayer* game = start();
    advance(2.1f);
    const size_t mark = engine::LogRing::mark();
    for (int i = 0; i < 15; ++i) {
        safeHop(game);
    }
    GameOverBoard* shown = board(game);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getRewardName(), wanted);
    EXPECT_TRUE(ItemManager::getInstance()->isItemUnlocked(wanted));
    EXPECT_TRUE(GameController::getInstance()->requestKey.empty());
    EXPECT_TRUE(engine::LogRing::containsSince(mark, "RequestKey1 = " + wanted));
    EXPECT_FALSE(engine::LogRing::containsSince(mark, "_checkGameOverBoardNextScene")) << "no random item asked";
}

struct ButtonCase {
    int tag;
    const char* reward;      // the item the won game's board shows
    const char* expectedLog; // the entry asked for; empty: a fresh game of the same kind
};

TEST_P(HopGameTest, TheBoardButtonsPlayAgainOrLeadWhereTheRewardCanBeUsed)
{
    const ButtonCase cases[] = {
        {GameOverBoard::kPlayAgainTag, "Work/color/4.png", ""},
        {GameOverBoard::kNextTag, "Dress/shenti/2.png", "GameController::enterDressScene"},
        {GameOverBoard::kNextTag, "Work/extras/9.png", "GameController::enterWorkScene"},
    };
    // Each round plays a full game. Setting the request fixes the reward, and the reward decides
    // where the next button leads.
    for (const ButtonCase& button : cases) {
        SCOPED_TRACE(button.reward);
        GameController::getInstance()->requestKey = button.reward;
        HopGameLayer* game = start();
        advance(2.1f);
        for (int i = 0; i < 15 && board(game) == nullptr; ++i) {
            safeHop(game);
        }
        ASSERT_NE(board(game), nullptr);
        ASSERT_EQ(board(game)->getRewardName(), button.reward);
        // Calls the handler with the button's tag instead of tapping, so the test need not wait
        // for the board to open.
        game->didClickItem(button.tag);
        advance(0.1f);
        // The controller gives only the last part of the name, so the prefix is added to match the
        // table.
        const std::string entered =
            "GameController::" + std::string(GameController::getInstance()->getLastEnteredName());
        if (button.expectedLog[0] == '\0') {
            EXPECT_NE(current(), game);
            EXPECT_EQ(current()->getClassName(), GetParam().name);
            // The reward is a Work item, for which the next button could lead to the work scene;
            // playing again must not go there.
            EXPECT_NE(entered, "GameController::enterWorkScene");
        } else {
            EXPECT_EQ(entered, button.expectedLog);
        }
        // Lets the change of scene finish before the next round replaces it.
        advance(1.3f);
    }
}

// The generator makes the game's name the suffix of each test name, so a failure shows which game
// it came from. Such names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(BothGames, HopGameTest, ::testing::ValuesIn(kGames),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
