// Every screen after home, reached from the map as a player would: the back key and the home
// button with NO keep the screen as it was, a trip to the background stops its clock, actions
// and sound and brings them back with nothing lost, and the back key with YES goes home.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "Classes/util/SoundUtil.h"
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
    std::optional<Place> place;  // none: the map itself
    const char* screens[2];      // what the place may lead to
    bool buzzes;                 // the bees' looping buzz sounds here
};

const ScreenCase kScreens[] = {
    {"map", std::nullopt, {"GameSelectLayer", nullptr}, false},
    {"rescue house", Place::Rescue, {"RescueLayer", nullptr}, true},
    {"care centre", Place::Care, {"CareLayer", nullptr}, false},
    {"dress room", Place::Dress, {"DressLayer", nullptr}, true},
    {"workshop", Place::Work, {"WorkLayer", nullptr}, false},
    {"boat", Place::Boat, {"LandGameLayer", "RiverGameLayer"}, false},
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

// The looping sounds the screen has going in the audio engine.
std::vector<unsigned int> loopsPlaying()
{
    std::vector<unsigned int> ids;
    for (const auto& [file, id] : SoundUtil::getInstance()->getLoopTable()) {
        if (id > 0 && engine::AudioEngine::getInstance()->isEffectPlaying(static_cast<unsigned int>(id))) {
            ids.push_back(static_cast<unsigned int>(id));
        }
    }
    return ids;
}

void backgroundAndBack(GameDriver& game, bool buzzes)
{
    engine::Director* director = engine::Director::getInstance();
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    engine::Node* screen = game.mainLayer();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    std::vector<unsigned int> loops = loopsPlaying();
    EXPECT_EQ(!loops.empty(), buzzes);
    game.background();
    EXPECT_TRUE(director->isPaused());
    EXPECT_FALSE(director->isAnimating());
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(loopsPlaying().empty());
    std::vector<float> still = layout(director->getRunningScene());
    game.wait(1.0f);
    EXPECT_EQ(layout(director->getRunningScene()), still) << "nothing moves in the background";
    game.foreground();
    EXPECT_FALSE(director->isPaused());
    EXPECT_TRUE(director->isAnimating());
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(loopsPlaying(), loops) << "the looping sounds go on";
    game.wait(0.5f);
    EXPECT_EQ(game.mainLayer(), screen);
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
        backgroundAndBack(game, row.buzzes);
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
