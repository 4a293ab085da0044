// Every screen after home, reached from the map as a player would: the back key and the home
// button with NO keep the screen as it was, a trip to the background stops its clock, actions
// and sound and brings them back with nothing lost, and the back key with YES goes home.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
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

struct ScreenCase {
    const char* name;
    std::optional<Place> place; // none: the map itself
    const char* screens[2];     // what the place may lead to
    bool buzzes;                // the bees' looping buzz sounds here
};

const ScreenCase kScreens[] = {
    {"map", std::nullopt, {"GameSelectLayer", nullptr}, false},
    {"rescue house", Place::Rescue, {"RescueLayer", nullptr}, true},
    {"care centre", Place::Care, {"CareLayer", nullptr}, false},
    {"dress room", Place::Dress, {"DressLayer", nullptr}, true},
    {"workshop", Place::Work, {"WorkLayer", nullptr}, false},
    {"boat", Place::Boat, {"LandGameLayer", "RiverGameLayer"}, false},
};

// gtest names the case by this in its listing.
void PrintTo(const ScreenCase& row, std::ostream* out)
{
    *out << row.name;
}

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

// One screen per run of the game, so the screens play side by side.
class EveryScreenRoad : public RoadTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(EveryScreenRoad, NoKeepsTheScreenTheBackgroundPausesItAndYesGoesHome)
{
    const ScreenCase row = GetParam();
    play([row](GameDriver& game) {
        Player player(game);
        ASSERT_TRUE(player.reachHome());
        ASSERT_TRUE(reach(game, player, row)) << "on " << game.screen();
        game.wait(1.0f);
        askAndAnswerNo(game, player, false);
        askAndAnswerNo(game, player, true);
        EXPECT_TRUE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());
        EXPECT_EQ(!Player::loopsPlaying().empty(), row.buzzes);
        player.visitBackground();
        // Away long enough for the phone to take the drawing context: the screen comes back whole.
        const size_t colours = game.colourCount();
        engine::Node* screen = game.mainLayer();
        game.background();
        ASSERT_TRUE(game.loseSurface());
        game.foreground();
        game.wait(0.2f);
        EXPECT_EQ(game.mainLayer(), screen);
        EXPECT_GT(game.colourCount(), colours / 2) << "the pictures came back after the lost context";
        game.back();
        ASSERT_TRUE(player.waitForQuestion());
        ASSERT_TRUE(player.answer(true));
        ASSERT_TRUE(game.waitForScreen("HomeScene")) << game.screen();
    });
}

std::string screenName(const ::testing::TestParamInfo<ScreenCase>& info)
{
    std::string name;
    for (const char* c = info.param.name; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            name += *c;
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Screens, EveryScreenRoad, ::testing::ValuesIn(kScreens), screenName);

} // namespace
} // namespace e2e
