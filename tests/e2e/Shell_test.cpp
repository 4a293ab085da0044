// The shell of the game end to end: splash, home, the quit question, the map, and the two ways of
// asking to start over (the back key, the bar's home button) with both answers.
#include <gtest/gtest.h>

#include "Player.h"
#include "RoadTest.h"
#include "engine/core/Director.h"
#include "engine/scene/Node.h"

namespace e2e {
namespace {

// Gives these roads a suite name, and so folders, of their own; nothing is added to the fixture.
class ShellRoad : public RoadTest {};

TEST_F(ShellRoad, SplashHomeQuitQuestionKeptThenPlayOpensTheMap)
{
    play([](GameDriver& game) {
        Player player(game);
        // No wait comes before this, so it sees the very first screen after the launch.
        EXPECT_EQ(game.screen(), "LoadingScene");
        ASSERT_TRUE(player.reachHome()) << game.screen();
        game.back();
        ASSERT_TRUE(player.waitForQuestion());
        // The log texts must match to the space, including the two before the 1. waitForQuestion
        // has already let the delayed pause happen.
        EXPECT_TRUE(game.logged("onPauseGameNotify ===>  1"));
        ASSERT_TRUE(player.answer(false));
        EXPECT_TRUE(game.logged("onResumeGameNotify  ===> 0"));
        EXPECT_EQ(game.find("Dialog"), nullptr);
        EXPECT_EQ(game.screen(), "HomeScene");
        ASSERT_TRUE(player.openMap());
        EXPECT_TRUE(game.logged("GameController::enterGameSelectScene"));
    });
}

TEST_F(ShellRoad, QuitQuestionYesEndsTheGame)
{
    play([](GameDriver& game) {
        Player player(game);
        ASSERT_TRUE(player.reachHome());
        game.back();
        ASSERT_TRUE(player.waitForQuestion());
        // The question alone must not end the game; only the YES does.
        EXPECT_FALSE(engine::Director::getInstance()->isEnded());
        ASSERT_TRUE(player.answer(true));
        EXPECT_TRUE(engine::Director::getInstance()->isEnded());
        EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), nullptr);
    });
}

struct StartOverCase {
    const char* name;
    bool homeButton; // else the back key
    bool yes;
};

// For both ways NO comes before YES, so the rows use the map in pairs: the first opens it, the
// second finds it still there, the third opens it again after the trip home, and the fourth reuses
// it.
constexpr StartOverCase kStartOverCases[] = {
    {"back key, NO", false, false},
    {"back key, YES", false, true},
    {"home button, NO", true, false},
    {"home button, YES", true, true},
};

TEST_F(ShellRoad, StartOverOnTheMapNoKeepsItAsItWasYesGoesHome)
{
    play([](GameDriver& game) {
        Player player(game);
        ASSERT_TRUE(player.reachHome());
        for (const StartOverCase& row : kStartOverCases) {
            SCOPED_TRACE(row.name);
            if (game.screen() != "GameSelectLayer") {
                ASSERT_TRUE(player.openMap());
            }
            // Kept to tell the same map from a new one of the same name after a NO.
            engine::Node* map = game.mainLayer();
            game.wait(1.0f);
            if (row.homeButton) {
                ASSERT_TRUE(player.pressHomeButton());
            } else {
                game.back();
            }
            ASSERT_TRUE(player.waitForQuestion());
            ASSERT_TRUE(player.answer(row.yes));
            if (row.yes) {
                ASSERT_TRUE(game.waitForScreen("HomeScene"));
                // The screen is already there; this adds the second that the play button needs
                // before the next row taps it.
                ASSERT_TRUE(player.reachHome());
                continue;
            }
            // Gives a wrongly started change of scenes time to show before the map is compared.
            game.wait(0.5f);
            EXPECT_EQ(game.mainLayer(), map);
            EXPECT_FALSE(engine::Director::getInstance()->isInTransition());
            EXPECT_FALSE(engine::Director::getInstance()->isPaused());
            EXPECT_EQ(game.find("Dialog"), nullptr);
        }
    });
}

} // namespace
} // namespace e2e
