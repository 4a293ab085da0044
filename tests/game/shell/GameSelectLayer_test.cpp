// The map: its timeline after the entering fade, where the landscape sits on a wide screen, taps
// on the buildings entering their activities, the boat's two games, and the boards sliding away.
#include "Classes/Scene/GameSelectLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "Classes/Scene/ButtonsLayer.h"
#include "Classes/Scene/GameController.h"
#include "Classes/util/STVisibleRect.h"
#include "ScreenTest.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/MenuItemSprite.h"
#include "support/EngineTestSupport.h"

namespace {

using engine::Director;
using engine::LogRing;
using engine::Vec2;
using namespaceST::STVisibleRect;

// Building and board of each place, in the background picture's own points.
const Vec2 kBuildingAt[] = {{167, 550}, {399, 640}, {233, 203}, {579, 352}, {894, 290}};
// Parallel to kBuildingAt: an index stands for the same place in all four tables, and the tests
// use it for the tag as well. Reordering one table means reordering the others.
const Vec2 kBoardAt[] = {{243, 623}, {611, 593}, {260, 363}, {675, 205}, {863, 487}};
// The numbers in the file names do not follow the index: place 0 shows fangzi_2.png and place 1
// shows fangzi_1.png. Index 2 is the boat, the one place that leads to two games.
const char* const kBuildingFiles[] = {"Select/fangzi_2.png", "Select/fangzi_1.png", "Select/chuan.png",
                                      "Select/fangzi_3.png", "Select/fangzi_4.png"};
const char* const kBoardFiles[] = {"Select/dress_room.png", "Select/work.png", "Select/fun.png",
                                   "Select/care_center.png", "Select/rescue_house.png"};

// The sounds serve as witnesses: a test unloads one, lets something happen and checks whether it
// has been loaded again, which shows that it was played.
constexpr const char* kRoomDown = "Sounds/37_roomdown.mp3";
constexpr const char* kBoardPop = "Sounds/32_potclick.mp3";
constexpr const char* kTapSound = "Sounds/31_rightflower.mp3";

class GameSelectLayerTest : public screentest::ScreenTest {
protected:
    GameSelectLayer* showMap()
    {
        // The map is put on stage without a fade, so the times in these tests count from this
        // call. The cast gives null when another layer is on stage, which callers check.
        runScene(GameSelectLayer::scene());
        return dynamic_cast<GameSelectLayer*>(mainLayer());
    }
    // The buildings that are moving or wobbling now.
    static int busyRooms(const GameSelectLayer* map)
    {
        int busy = 0;
        for (const auto& room : map->getRooms()) {
            // Counts buildings, not actions: one that moves and changes scale at the same time
            // still adds 1.
            busy += room->getNumberOfRunningActions() != 0 ? 1 : 0;
        }
        return busy;
    }
};

TEST_F(GameSelectLayerTest, BuiltWithTheBuildingsAboveThePictureAndTheBoardsFolded)
{
    GameSelectLayer* map = showMap();
    ASSERT_NE(map, nullptr);
    // The layer takes no touches itself. The buildings are controls of their own and get the taps.
    EXPECT_FALSE(map->isTouchEnabled());
    ButtonsLayer* bar = map->getButtonsLayer();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getParent(), map);
    EXPECT_EQ(bar->getLocalZOrder(), GameSelectLayer::kButtonsZOrder);
    EXPECT_FALSE(bar->getNextButton()->isVisible());
    ASSERT_EQ(map->getRooms().size(), 5u);
    ASSERT_EQ(map->getTitles().size(), 5u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        engine::ControlButton* room = map->getRooms()[i].get();
        EXPECT_EQ(room->getParent(), map->getBackground());
        EXPECT_EQ(room->getTag(), i);
        // A building waits straight above its place, at its final x and at y = 1200, beyond the
        // upper edge of the 768 high picture. The drop therefore changes y alone.
        EXPECT_EQ(room->getPosition(), Vec2(kBuildingAt[i].x, 1200));
        EXPECT_EQ(room->getScaleX(), 0.8f);
        EXPECT_EQ(room->getScaleY(), 1.1f);
        engine::NineSliceSprite* picture = room->getBackgroundSpriteForState(engine::ControlState::Normal);
        ASSERT_NE(picture, nullptr);
        EXPECT_NE(picture->getTexture()->getPath().find(kBuildingFiles[i]), std::string::npos);
        // The preferred size equals the picture's own size, so the nine-slice background is shown
        // unstretched.
        EXPECT_EQ(room->getPreferredSize(), picture->getOriginalSize());

        engine::Sprite* board = map->getTitles()[i].get();
        EXPECT_EQ(board->getParent(), map->getBackground());
        // Buildings have tags 0 to 4 and boards 5 to 9. Both hang on the same background, so
        // separate ranges keep a lookup by tag unambiguous.
        EXPECT_EQ(board->getTag(), i + 5);
        EXPECT_EQ(board->getPosition(), kBoardAt[i]);
        EXPECT_EQ(board->getScale(), 0.0f);
        EXPECT_NE(board->getTexture()->getPath().find(kBoardFiles[i]), std::string::npos);
    }
}

TEST_F(GameSelectLayerTest, BuildingsDropBoardsPopAndOneBuildingWobblesEveryThreeSeconds)
{
    GameSelectLayer* map = showMap();
    ASSERT_NE(map, nullptr);
    const auto& rooms = map->getRooms();
    const auto& boards = map->getTitles();
    // One expectation about the timeline: a time in seconds since the map appeared, a text for the
    // failure message and the condition itself. The timelines of buildings and boards overlap, so
    // the checks are collected first and then played through in a single run.
    struct Check {
        float at;
        std::string what;
        std::function<bool()> holds;
    };
    std::vector<Check> checks;
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    for (const char* sound : {kRoomDown, kBoardPop}) {
        // Unloaded before the clock moves, so that a sound found loaded later must have been
        // played by the timeline. An earlier test could have left it loaded.
        audio->unloadEffect(sound);
    }
    // The conditions run long after the statements that build them, so they capture by value. A
    // reference to i, room or board would be dangling by then.
    checks.push_back({0.05f, "a thud as the first building drops", [=] { return audio->isEffectLoaded(kRoomDown); }});
    checks.push_back({1.2f, "no board sound yet", [=] { return !audio->isEffectLoaded(kBoardPop); }});
    checks.push_back({1.3f, "a click as the first board pops", [=] { return audio->isEffectLoaded(kBoardPop); }});
    for (int i = 0; i < 5; ++i) {
        engine::ControlButton* room = rooms[i].get();
        engine::Sprite* board = boards[i].get();
        const std::string place = " " + std::to_string(i);
        // Building i drops from 0.2 i s, lands 0.5 s later and wobbles for 0.58 s.
        float drops = 0.2f * i;
        checks.push_back({drops + 0.05f, "dropping" + place, [=] { return room->getPositionY() < 1200; }});
        // Building 0 drops at once and has no waiting time; its check would also fall at -0.05 s,
        // before the start.
        if (i > 0) {
            checks.push_back({drops - 0.05f, "waiting above" + place, [=] { return room->getPositionY() == 1200; }});
        }
        // For building 4 the drop starts at 0.8 s, ends at 1.3 s and the wobble ends at 1.88 s, so
        // its checks fall at 0.85, 1.35 and 1.95 s.
        checks.push_back({drops + 0.55f, "landed" + place, [=] { return room->getPosition() == kBuildingAt[i]; }});
        // A building comes to rest slightly narrower than its picture, at 0.99 and not at 1. The
        // width is compared with a tolerance, the height exactly.
        checks.push_back({drops + 1.15f, "settled" + place, [=] {
                              return std::abs(room->getScaleX() - 0.99f) < 1e-4f && room->getScaleY() == 1.0f &&
                                     room->getNumberOfRunningActions() == 0;
                          }});
        // Board i pops from 1.25 + 0.3 i s in 0.35 s, then wobbles; it bobs from 1.25 s on.
        float pops = 1.25f + 0.3f * i;
        // Board 4 starts at 1.25 + 1.2 = 2.45 s, so it is still folded at 2.40 s, popped at 2.81 s
        // and wobbled out at 3.45 s.
        checks.push_back({pops - 0.05f, "folded" + place, [=] { return board->getScale() == 0.0f; }});
        checks.push_back({pops + 0.36f, "popped" + place, [=] { return board->getScaleY() > 0.9f; }});
        // The bobbing moves a board up and down only, so x has to stay exactly in place.
        checks.push_back({pops + 1.0f, "bobbing up" + place, [=] {
                              return board->getPositionY() > kBoardAt[i].y && board->getPositionX() == kBoardAt[i].x;
                          }});
        checks.push_back(
            {pops + 1.0f, "wobbled" + place, [=] { return std::abs(board->getScaleX() - 0.99f) < 1e-4f; }});
    }
    // From 3 s on, every 3 s, one building wobbles to invite a tap.
    checks.push_back({2.95f, "all still", [=] { return busyRooms(map) == 0; }});
    for (float wobble : {3.0f, 6.0f, 9.0f}) {
        const std::string when = " at " + std::to_string(wobble);
        // Only the number of wobbling buildings is checked, not which one it is. The wobble lasts
        // 0.58 s, so 0.1 s after its start is inside it and 0.7 s is past it.
        checks.push_back({wobble + 0.1f, "one wobbling" + when, [=] { return busyRooms(map) == 1; }});
        checks.push_back({wobble + 0.7f, "still again" + when, [=] { return busyRooms(map) == 0; }});
    }
    // The checks were added place by place, but the clock runs forwards only, so they have to be
    // put in order of time. The stable sort keeps checks of the same moment in the order they were
    // added.
    std::stable_sort(checks.begin(), checks.end(), [](const Check& a, const Check& b) { return a.at < b.at; });

    float now = 0;
    for (const Check& check : checks) {
        // Moves on by the difference to the previous check. For two checks at one moment, such as
        // bobbing and wobbled, the step is zero.
        advance(check.at - now);
        now = check.at;
        EXPECT_TRUE(check.holds()) << check.what << " (" << check.at << " s)";
    }
}

TEST_F(GameSelectLayerTest, OnAWideScreenTheLandscapeGrowsAndStaysCentred)
{
    struct Case {
        const char* name;
        int width;
        int height;
    };
    const Case cases[] = {{"4:3", 1024, 768}, {"16:9", 960, 540}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::test::resetDirector();
        // The order matters: the drawing surface and frame size come first, the layout is computed
        // from them, the design resolution is taken from the layout, and the map is built last
        // because it places its parts by these values.
        ASSERT_TRUE(engine::test::ensureGL(c.width, c.height));
        Director::getInstance()->setFrameSize(static_cast<float>(c.width), static_cast<float>(c.height));
        STVisibleRect::setupVisibleRect(engine::Size(static_cast<float>(c.width), static_cast<float>(c.height)),
                                        engine::Size(1024, 768));
        const engine::Size& layout = STVisibleRect::getRealDesignSize();
        Director::getInstance()->setDesignResolutionSize(layout.width, layout.height,
                                                         engine::ResolutionPolicy::NoBorder);
        GameSelectLayer* map = showMap();
        ASSERT_NE(map, nullptr);
        // The last building lands at 1.3 s. It may still be wobbling at 1.5 s, but that changes
        // its scale and not its position.
        advance(1.5f);
        const float s = STVisibleRect::getRealDesignScale();
        const Vec2 centre(layout.width / 2, layout.height / 2);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            Vec2 at = worldPositionOf(map->getRooms()[i].get());
            // A place keeps its offset from the picture's middle, multiplied by the scale. The
            // boat at (233, 203) is (-279, -181) from (512, 384); at scale 1 on a 1024 x 768
            // layout that leads back to (233, 203), and a larger scale pushes it outwards.
            Vec2 expected = centre + (kBuildingAt[i] - Vec2(512, 384)) * s;
            EXPECT_NEAR(at.x, expected.x, 0.05f);
            EXPECT_NEAR(at.y, expected.y, 0.05f);
        }
    }
}

TEST_F(GameSelectLayerTest, ATapEntersTheBuildingsActivityAndTheActivityReplacesTheMap)
{
    using Screen = GameController::Screen;
    struct Case {
        int index;
        Screen screen;
        Screen orScreen; // the boat's other game
    };
    // Places with a single activity name it twice, so one comparison covers these as well as the
    // boat, whose game is drawn at random.
    const Case cases[] = {
        {0, Screen::Dress, Screen::Dress},        {1, Screen::Work, Screen::Work},
        {2, Screen::LandGame, Screen::RiverGame}, {3, Screen::Care, Screen::Care},
        {4, Screen::Rescue, Screen::Rescue},
    };
    GameController* controller = GameController::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        engine::test::resetDirector();
        GameSelectLayer* map = showMap();
        ASSERT_NE(map, nullptr);
        // The buildings have settled, and the invitation that starts at 3 s is running, so the tap
        // has to work while a building wobbles too.
        advance(3.1f);

        engine::AudioEngine::getInstance()->unloadEffect(kTapSound);
        // The controller is a shared singleton, so the count is compared by its difference and not
        // by its absolute value.
        const int switches = controller->getSwitchCount();
        tap(worldPositionOf(map->getRooms()[c.index].get()));
        EXPECT_TRUE(engine::AudioEngine::getInstance()->isEffectLoaded(kTapSound));
        EXPECT_EQ(controller->getSwitchCount(), switches + 1) << "one switch and nothing else";
        ASSERT_NE(controller->getLastEntered(), nullptr);
        const Screen entered = *controller->getLastEntered();
        EXPECT_TRUE(entered == c.screen || entered == c.orScreen) << controller->getLastEnteredName();

        // Slightly longer than the 1.25 s fade, so the new screen is alone on stage.
        advance(1.3f);
        EXPECT_NE(mainLayerName(), "GameSelectLayer") << "the activity replaced the map";
    }
}

TEST_F(GameSelectLayerTest, TheBoatReachesBothHoppingGamesAboutEvenly)
{
    const int visits = 200;
    size_t land = 0;
    size_t river = 0;
    for (int visit = 0; visit < visits; ++visit) {
        // Each visit needs a director without a running fade; otherwise the map would ignore the
        // choice as a switch already under way.
        engine::test::resetDirector();
        GameSelectLayer* map = showMap();
        ASSERT_NE(map, nullptr);
        const int switches = GameController::getInstance()->getSwitchCount();
        map->_onItemSelected(map->getRooms()[2].get());
        ASSERT_EQ(GameController::getInstance()->getSwitchCount(), switches + 1);
        const GameController::Screen* entered = GameController::getInstance()->getLastEntered();
        ASSERT_NE(entered, nullptr);
        land += *entered == GameController::Screen::LandGame ? 1 : 0;
        river += *entered == GameController::Screen::RiverGame ? 1 : 0;
    }
    // Both games are counted separately, so that a visit ending on some third screen would leave
    // the sum short of 200.
    EXPECT_EQ(land + river, static_cast<size_t>(visits));
    // The floor is 200 * 35 / 100 = 70. An even draw gives 100 on average with a standard
    // deviation of about 7, so chance alone hardly ever falls below it. The multiplication has to
    // come first: 35 / 100 would be 0 in whole numbers.
    EXPECT_GT(land, visits * 35u / 100);
    EXPECT_GT(river, visits * 35u / 100);
}

TEST_F(GameSelectLayerTest, TapsDuringASceneSwitchAreIgnored)
{
    GameSelectLayer* map = showMap();
    ASSERT_NE(map, nullptr);
    advance(2.0f);
    // The fade takes the map's scene off the stage, and the test goes on using the map, so it
    // holds a reference of its own.
    engine::RefPtr<GameSelectLayer> keep(map);
    // As when a first tap has started the fade to its activity.
    Director::getInstance()->replaceSceneWithFade(engine::Scene::create(), GameController::kTransitionSeconds);
    size_t mark = LogRing::mark();
    const int switches = GameController::getInstance()->getSwitchCount();
    for (const auto& room : map->getRooms()) {
        // Calls the handler directly, so that the map's own check is tested whatever the touch
        // handling does during a fade.
        map->_onItemSelected(room.get());
    }
    EXPECT_EQ(GameController::getInstance()->getSwitchCount(), switches);
    EXPECT_EQ(LogRing::countSince(mark, "a scene switch is under way"), 5u);
    // The clock has stood still since 2.0 s, so a third action on a board could only have been
    // started by one of the refused taps.
    for (const auto& board : map->getTitles()) {
        EXPECT_EQ(board->getNumberOfRunningActions(), 2u) << "bobbing and the pop's wobble only";
    }
}

TEST_F(GameSelectLayerTest, TheCameraIsNotedAndTheOtherButtonsAreLeftToTheBar)
{
    GameSelectLayer* map = showMap();
    ASSERT_NE(map, nullptr);
    ButtonsLayer* bar = map->getButtonsLayer();
    struct Case {
        engine::Node* button;
        bool noted;
    };
    // The bar's buttons report to the map as well, but the map reacts to the camera alone. The
    // home and next buttons must pass through without leaving the note.
    const Case cases[] = {{bar->getCameraButton(), true}, {bar->getHomeButton(), false}, {bar->getNextButton(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->getTag());
        size_t mark = LogRing::mark();
        map->onButtonClicked(c.button);
        EXPECT_EQ(LogRing::containsSince(mark, "share......"), c.noted);
    }
    size_t mark = LogRing::mark();
    // A null sender has to be tolerated and counts as no button at all.
    map->onButtonClicked(nullptr);
    EXPECT_FALSE(LogRing::containsSince(mark, "share......"));
}

} // namespace
