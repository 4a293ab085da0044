// Every screen after home, reached from the map as a player would: the back key and the home
// button with NO keep the screen as it was, a trip to the background stops its clock, actions
// and sound and brings them back with nothing lost, and the back key with YES goes home.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Player.h"
#include "RoadTest.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace e2e {
namespace {

class EveryScreenRoad : public RoadTest {};

struct ScreenCase {
    const char* name;
    std::optional<Place> place;  // none: the map itself
    const char* screens[2];      // what the place may lead to
};

const ScreenCase kScreens[] = {
    {"map", std::nullopt, {"GameSelectLayer", nullptr}},
    {"rescue house", Place::Rescue, {"RescueLayer", nullptr}},
    {"care centre", Place::Care, {"CareLayer", nullptr}},
    {"dress room", Place::Dress, {"DressLayer", nullptr}},
    {"workshop", Place::Work, {"WorkLayer", nullptr}},
    {"boat", Place::Boat, {"LandGameLayer", "RiverGameLayer"}},
};

bool reach(GameDriver& game, Player& player, const ScreenCase& row)
{
    if (game.screen() != "GameSelectLayer" && !player.openMap()) {
        return false;
    }
    if (row.place && !player.enterPlace(*row.place)) {
        return false;
    }
    for (float waited = 0; waited < 6.0f; waited += GameDriver::kFrameStep) {
        for (const char* screen : row.screens) {
            if (screen != nullptr && game.screen() == screen && !engine::Director::getInstance()->isInTransition()) {
                return true;
            }
        }
        game.frames(1);
    }
    return false;
}

// Where everything on stage is: what a trip to the background must not change.
std::vector<float> layout(engine::Node* node)
{
    std::vector<float> out;
    if (node == nullptr) {
        return out;
    }
    engine::Vec2 at = node->convertToWorldSpace(engine::Vec2(0, 0));
    out.push_back(at.x);
    out.push_back(at.y);
    out.push_back(node->getScaleX());
    out.push_back(node->getRotation());
    out.push_back(node->getOpacity());
    for (engine::Node* child : node->getChildren()) {
        std::vector<float> below = layout(child);
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

void askAndAnswerNo(GameDriver& game, Player& player, bool homeButton)
{
    engine::Node* screen = game.mainLayer();
    size_t children = screen->getChildrenCount();
    if (homeButton) {
        ASSERT_TRUE(player.pressHomeButton());
    } else {
        game.back();
    }
    ASSERT_TRUE(player.waitForQuestion());
    ASSERT_TRUE(player.answer(false));
    game.wait(0.3f);
    EXPECT_EQ(game.mainLayer(), screen);
    EXPECT_EQ(screen->getChildrenCount(), children);
    EXPECT_EQ(game.find("Dialog"), nullptr);
    EXPECT_FALSE(engine::Director::getInstance()->isInTransition());
}

void backgroundAndBack(GameDriver& game)
{
    engine::Director* director = engine::Director::getInstance();
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    engine::Node* screen = game.mainLayer();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    game.background();
    EXPECT_TRUE(director->isPaused());
    EXPECT_FALSE(director->isAnimating());
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    std::vector<float> still = layout(director->getRunningScene());
    game.wait(1.0f);
    EXPECT_EQ(layout(director->getRunningScene()), still) << "nothing moves in the background";
    game.foreground();
    EXPECT_FALSE(director->isPaused());
    EXPECT_TRUE(director->isAnimating());
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    game.wait(0.5f);
    EXPECT_EQ(game.mainLayer(), screen);
}

TEST_F(EveryScreenRoad, NoKeepsTheScreenTheBackgroundPausesItAndYesGoesHome)
{
    play([](GameDriver& game) {
        Player player(game);
        ASSERT_TRUE(player.reachHome());
        for (const ScreenCase& row : kScreens) {
            SCOPED_TRACE(row.name);
            ASSERT_TRUE(reach(game, player, row)) << "on " << game.screen();
            game.wait(1.0f);
            askAndAnswerNo(game, player, false);
            askAndAnswerNo(game, player, true);
            backgroundAndBack(game);
            game.back();
            ASSERT_TRUE(player.waitForQuestion());
            ASSERT_TRUE(player.answer(true));
            ASSERT_TRUE(game.waitForScreen("HomeScene")) << game.screen();
            ASSERT_TRUE(player.reachHome());
        }
    });
}

} // namespace
} // namespace e2e
