// The scene controller while a fade runs: the screen the player chose is the one that comes.
#include <gtest/gtest.h>

#include "Classes/Scene/GameController.h"
#include "Classes/Scene/HomeScene.h"
#include "ScreenTest.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"

namespace {

using engine::Director;

class GameControllerFadeTest : public screentest::ScreenTest {};

TEST_F(GameControllerFadeTest, ASwitchAskedForDuringAFadeIsLoggedAndTheFadeGoesOn)
{
    runScene(HomeScene::scene());
    advance(0.5f);
    GameController* controller = GameController::getInstance();
    controller->enterGameSelectScene();
    ASSERT_TRUE(Director::getInstance()->isInTransition());
    advance(0.3f);
    // Half-way, the old screen asks for another one (a timer of its own, a late tap).
    size_t mark = engine::LogRing::mark();
    for (void (GameController::*entry)() : {&GameController::enterHomeScene, &GameController::enterLandGameScene}) {
        (controller->*entry)();
    }
    EXPECT_EQ(engine::LogRing::countSince(mark, "a fade to another screen is under way; it goes on"), 2u);
    advance(GameController::kTransitionSeconds);
    EXPECT_FALSE(Director::getInstance()->isInTransition());
    EXPECT_EQ(mainLayerName(), "GameSelectLayer");
    // Once the fade is over, switches work as before.
    controller->enterHomeScene();
    advance(GameController::kTransitionSeconds + 0.1f);
    EXPECT_EQ(mainLayerName(), "HomeScene");
}

} // namespace
