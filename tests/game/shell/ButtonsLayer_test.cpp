// The button bar: where its buttons sit on differently shaped screens, the start-over question
// behind home, and the camera's photos of the screen without the bar, with their messages.
#include "Classes/Scene/ButtonsLayer.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "Classes/Scene/ButtonsDelegate.h"
#include "Classes/Scene/Dialog.h"
#include "Classes/Scene/GameManager.h"
#include "Classes/Scene/GameSelectLayer.h"
#include "Classes/Scene/NotificationNames.h"
#include "Classes/util/STVisibleRect.h"
#include "ScreenTest.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/ui/MenuItemSprite.h"
#include "support/EngineTestSupport.h"

namespace {

namespace fs = std::filesystem;
using engine::Color4B;
using engine::Director;
using engine::LogRing;
using engine::Vec2;
using namespaceST::STVisibleRect;
using screentest::NotificationLog;

// Lays the game out on a screen of this many pixels, as the launch does.
void layOutFor(int width, int height)
{
    // A failed ASSERT leaves only this helper; the test that called it carries on.
    ASSERT_TRUE(engine::test::ensureGL(width, height));
    Director* director = Director::getInstance();
    director->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    // Has to come before getRealDesignSize() is read, because the layout size is worked out here
    // from the screen and the 1024 x 768 base.
    STVisibleRect::setupVisibleRect(engine::Size(static_cast<float>(width), static_cast<float>(height)),
                                    engine::Size(1024, 768));
    const engine::Size& layout = STVisibleRect::getRealDesignSize();
    // NoBorder scales by the larger of the two factors, so the screen is filled and the overflow
    // is cut off. At 960 x 540 the part left in view is about 1365.33 x 768 points, starting at y
    // = 128.
    director->setDesignResolutionSize(layout.width, layout.height, engine::ResolutionPolicy::NoBorder);
}

// A decoded photo, RGBA rows from the top; empty when the file is no picture.
struct Photo {
    // Width and height stay 0 when loading fails, so a test has to check them before it calls
    // at().
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    Color4B at(int x, int yFromTop) const
    {
        // Rows are packed without padding, four bytes to a pixel. In a photo 960 wide, at(3, 2)
        // starts at byte (2 * 960 + 3) * 4 = 7692. There is no range check: x and yFromTop must
        // lie inside the photo. Alpha is fixed at 255, so comparisons concern colour alone.
        const uint8_t* p = &rgba[(static_cast<size_t>(yFromTop) * width + x) * 4];
        return Color4B{p[0], p[1], p[2], 255};
    }
};

Photo loadPhoto(const fs::path& path)
{
    Photo photo;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) {
        return photo;
    }
    // Converting gives a new surface with the bytes in R, G, B, A order whatever format the file
    // decoded to. The loaded surface is still ours to free, also when the conversion fails.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        return photo;
    }
    photo.width = rgba->w;
    photo.height = rgba->h;
    photo.rgba.resize(static_cast<size_t>(photo.width) * photo.height * 4);
    // Copied row by row because a surface's pitch may be larger than width * 4; one single copy
    // would then carry the padding along and shift each later row.
    for (int y = 0; y < photo.height; ++y) {
        std::memcpy(&photo.rgba[static_cast<size_t>(y) * photo.width * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch, static_cast<size_t>(photo.width) * 4);
    }
    SDL_FreeSurface(rgba);
    return photo;
}

std::vector<std::string> photosIn(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code a missing folder yields no entries instead of an exception, so the list
    // is simply empty before the first photo.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified; sorting lets a test compare the whole list.
    std::sort(names.begin(), names.end());
    return names;
}

// Keeps the tag of each press in order, so a test can check both how often the bar reported and
// for which button. A null node is recorded as -1.
class RecordingDelegate : public ButtonsDelegate {
public:
    void onButtonClicked(engine::Node* node) override { tags.push_back(node != nullptr ? node->getTag() : -1); }
    std::vector<int> tags;
};

class ButtonsLayerTest : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        // The base class goes first, and each test then gets a numbered storage folder of its own,
        // so photos of one test never count in another.
        ScreenTest::SetUp();
        m_storage = s_dir / ("storage-" + std::to_string(++s_runs));
        fs::create_directories(m_storage);
        engine::FileUtils::getInstance()->setExternalStoragePath(m_storage.string());
    }
    void TearDown() override
    {
        // The clock source is global and may refer to a local variable of the test that has just
        // ended, so it is taken out before anything else here runs.
        engine::Clock::setWallMillisSource({});
        engine::FileUtils::getInstance()->setExternalStoragePath("");
        ScreenTest::TearDown();
    }
    // The map, run directly, with its buildings and boards settled.
    GameSelectLayer* showMap()
    {
        runScene(GameSelectLayer::scene());
        // Gives null when the main layer is something else, which is why callers assert on the
        // result before using the map.
        auto* map = dynamic_cast<GameSelectLayer*>(mainLayer());
        advance(3.5f);
        return map;
    }
    static std::vector<Dialog*> dialogs()
    {
        // Searches from the running scene because the two kinds of dialog hang at different
        // levels: the start-over question on the map, the photo message on the scene itself.
        std::vector<Dialog*> found;
        for (engine::Node* node : findAll(Director::getInstance()->getRunningScene(), "Dialog")) {
            found.push_back(static_cast<Dialog*>(node));
        }
        return found;
    }
    fs::path album() const { return m_storage / "Mellivo"; }

    fs::path m_storage;
    // Also numbers the odd storages made inside one test, so no folder name is used twice in a
    // process.
    static inline int s_runs = 0;
};

TEST_F(ButtonsLayerTest, TheButtonsKeepToTheTopCornersOfEveryScreenShape)
{
    struct Case {
        const char* name;
        int width;
        int height;
        Vec2 home;
        Vec2 camera;
        Vec2 next;
    };
    // Home and camera keep their distance from the left edge in view, next from the right one. At
    // 16:9 next sits at 1365.33 - 60 = 1305.33, and the height is 128 + 768 - 62 = 834. At 5:4
    // each x is the 4:3 one plus 34.13: 62 becomes 96.13 and 964 becomes 998.13.
    const Case cases[] = {
        {"4:3", 1024, 768, {62, 706}, {172, 706}, {964, 706}},
        {"16:9", 960, 540, {62, 834}, {172, 834}, {1305.33f, 834}},
        // Narrower than 4:3 the layout's sides are cut off: the buttons stay inside what is shown.
        {"5:4", 640, 512, {96.13f, 731.6f}, {206.13f, 731.6f}, {998.13f, 731.6f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each shape starts from a fresh director, so no scene or layout from the case before it
        // can affect the positions.
        engine::test::resetDirector();
        layOutFor(c.width, c.height);
        engine::Scene* scene = engine::Scene::create();
        ButtonsLayer* bar = ButtonsLayer::create();
        ASSERT_NE(bar, nullptr);
        bar->setNextHidden();
        scene->addChild(bar);
        runScene(scene);
        const struct {
            engine::MenuItemSprite* button;
            int tag;
            Vec2 at;
            bool visible;
        } buttons[] = {
            {bar->getHomeButton(), ButtonsLayer::kHomeTag, c.home, true},
            {bar->getCameraButton(), ButtonsLayer::kCameraTag, c.camera, true},
            {bar->getNextButton(), ButtonsLayer::kNextTag, c.next, false},
        };
        // What is in view can be smaller than the layout and start away from zero, so the edges
        // are taken from the director and not from the design size.
        const Vec2 origin = Director::getInstance()->getVisibleOrigin();
        const engine::Size visible = Director::getInstance()->getVisibleSize();
        for (const auto& b : buttons) {
            SCOPED_TRACE(b.tag);
            EXPECT_EQ(b.button->getTag(), b.tag);
            EXPECT_EQ(b.button->isVisible(), b.visible);
            Vec2 at = worldPositionOf(b.button);
            EXPECT_NEAR(at.x, b.at.x, 0.01f);
            EXPECT_NEAR(at.y, b.at.y, 0.01f);
            // Wholly on screen: 62 points below the top of what is shown, never cut at a side.
            EXPECT_NEAR(origin.y + visible.height - at.y, c.name == std::string("5:4") ? 87.6f : 62.0f, 0.01f);
            // 45 points to either side is the room a button needs around its centre.
            EXPECT_GE(at.x - 45, origin.x);
            EXPECT_LE(at.x + 45, origin.x + visible.width);
        }
    }
}

TEST_F(ButtonsLayerTest, HomeAsksToStartOverNoStaysAndYesGoesHome)
{
    struct Case {
        bool yes;
        const char* sceneAfter;
    };
    // The question is asked anew for each answer, on a new map, because YES leaves the map for
    // good.
    const Case cases[] = {{false, "GameSelectLayer"}, {true, "HomeScene"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yes ? "YES" : "NO");
        engine::test::resetDirector();
        GameSelectLayer* map = showMap();
        ASSERT_NE(map, nullptr);
        RecordingDelegate delegate;
        ButtonsLayer* bar = map->getButtonsLayer();
        bar->setDelegate(&delegate);
        // Adds one letter per notification in the order they arrive: P for pause, R for resume.
        // "PR" therefore proves one pause followed by one resume, and a repeated pause would show
        // as "PPR".
        NotificationLog game({NotificationNames::kPauseGame, NotificationNames::kResumeGame}, "PR");
        size_t mark = LogRing::mark();

        tap(worldPositionOf(bar->getHomeButton()));
        EXPECT_TRUE(LogRing::containsSince(mark, "ButtonsLayer::_onBtnClicked"));
        EXPECT_EQ(delegate.tags, std::vector<int>{ButtonsLayer::kHomeTag}) << "told before the answer";
        std::vector<Dialog*> open = dialogs();
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0]->getParent(), map);
        EXPECT_EQ(open[0]->getLocalZOrder(), ButtonsLayer::kQuestionZOrder);
        EXPECT_EQ(open[0]->getContentLabel()->getString(), "Are you sure you want to start over?");

        // Home again while the question is open (the touch cannot reach it; the press can).
        bar->_onBtnClicked(bar->getHomeButton());
        EXPECT_EQ(dialogs().size(), 1u) << "no second question";
        EXPECT_EQ(delegate.tags.size(), 2u);
        EXPECT_NE(bar->getHomeButton()->getNumberOfRunningActions(), 0u) << "it still wobbles";

        // 0.6 s is past the 0.35 s at which the pause goes out, and the resume must not have been
        // sent before an answer.
        advance(0.6f);
        EXPECT_EQ(game.seen, "P") << "paused 0.35 s after the question opened";
        Dialog* question = open[0];
        tap(worldPositionOf(c.yes ? question->getPositiveButton() : question->getNegativeButton()));
        advance(0.5f);
        EXPECT_EQ(game.seen, "PR");
        EXPECT_TRUE(dialogs().empty());
        EXPECT_EQ(LogRing::containsSince(mark, "GameController::enterHomeScene"), c.yes);
        // Leaves time for the change of scene after YES; after NO the same wait shows that nothing
        // changes later either.
        advance(1.5f);
        EXPECT_EQ(mainLayerName(), c.sceneAfter);
        // The pointer is compared only after NO. After YES the running scene is another one and
        // the old map must not be relied on.
        if (!c.yes) {
            EXPECT_EQ(mainLayer(), map) << "the same map, as it was";
        }
    }
}

TEST_F(ButtonsLayerTest, EachCameraPressTakesItsOwnPhotoAndSaysSo)
{
    GameSelectLayer* map = showMap();
    ASSERT_NE(map, nullptr);
    RecordingDelegate delegate;
    ButtonsLayer* bar = map->getButtonsLayer();
    bar->setDelegate(&delegate);
    // The photo's file name is the wall time in milliseconds, so a clock the test moves by hand
    // makes the names predictable. The source reads now by reference, and each += below takes
    // effect at the next press.
    int64_t now = 1000000;
    engine::Clock::setWallMillisSource([&now] { return now; });

    // Unloaded first, so finding the effect loaded after the tap proves that this press asked for
    // the sound.
    engine::AudioEngine::getInstance()->unloadEffect("Sounds/26_camera.mp3");
    tap(worldPositionOf(bar->getCameraButton()));
    EXPECT_TRUE(engine::AudioEngine::getInstance()->isEffectLoaded("Sounds/26_camera.mp3"));
    EXPECT_EQ(photosIn(album()), std::vector<std::string>{"1000000.jpg"});
    EXPECT_TRUE(bar->isVisible()) << "shown again after the photo";
    std::vector<Dialog*> open = dialogs();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->getParent(), Director::getInstance()->getRunningScene());
    EXPECT_EQ(open[0]->getLocalZOrder(), ButtonsLayer::kPhotoResultZOrder);
    EXPECT_EQ(open[0]->getContentLabel()->getString(), ButtonsLayer::kPhotoSavedText);
    EXPECT_EQ(open[0]->getNegativeButton(), nullptr) << "OK alone";

    // While the message shows, the camera cannot be touched.
    now += 40;
    advance(0.6f);
    tap(worldPositionOf(bar->getCameraButton()));
    EXPECT_EQ(photosIn(album()).size(), 1u);
    tap(worldPositionOf(open[0]->getPositiveButton()));
    advance(0.5f);
    EXPECT_TRUE(dialogs().empty());

    now += 40;
    tap(worldPositionOf(bar->getCameraButton()));
    // Two steps of 40 ms have passed since the first photo, which gives 1000080. The gap at
    // 1000040 belongs to the tap that the message held back.
    EXPECT_EQ(photosIn(album()), (std::vector<std::string>{"1000000.jpg", "1000080.jpg"}));
    // Two presses in a row, before anyone answers: two photos, one message.
    now += 40;
    // The message of the previous press is still open, so this goes straight to the handler. The
    // photo is taken all the same, while the number of messages stays at one.
    bar->_onBtnClicked(bar->getCameraButton());
    EXPECT_EQ(photosIn(album()).size(), 3u);
    EXPECT_EQ(dialogs().size(), 1u);
    // Three entries for four attempts: the tap held back by the message did not reach the delegate
    // either.
    EXPECT_EQ(delegate.tags,
              (std::vector<int>{ButtonsLayer::kCameraTag, ButtonsLayer::kCameraTag, ButtonsLayer::kCameraTag}));
    advance(0.6f);
    tap(worldPositionOf(dialogs()[0]->getPositiveButton()));
    advance(0.5f);
}

TEST_F(ButtonsLayerTest, AStorageThatCannotTakeThePhotoGivesTheFailureMessage)
{
    struct Case {
        const char* name;
        bool storageIsAFile;
        const char* message;
    };
    const Case cases[] = {
        {"a folder", false, ButtonsLayer::kPhotoSavedText},
        {"a plain file in place of the folder", true, ButtonsLayer::kPhotoFailedText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::test::resetDirector();
        fs::path storage = s_dir / ("odd-storage-" + std::to_string(++s_runs));
        if (c.storageIsAFile) {
            // The temporary stream is closed at the end of the statement, so the file is complete
            // on disk before the path is used as storage.
            std::ofstream(storage) << "not a folder";
        } else {
            fs::create_directories(storage);
        }
        // Replaces the folder that SetUp chose, so the album is looked up under this storage and
        // not through album().
        engine::FileUtils::getInstance()->setExternalStoragePath(storage.string());
        GameSelectLayer* map = showMap();
        ASSERT_NE(map, nullptr);
        tap(worldPositionOf(map->getButtonsLayer()->getCameraButton()));
        std::vector<Dialog*> open = dialogs();
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0]->getContentLabel()->getString(), c.message);
        // A path below a plain file counts as not found, so is_directory answers false here
        // instead of throwing. In the good case it shows that the album folder was created for the
        // photo.
        EXPECT_EQ(fs::is_directory(storage / "Mellivo"), !c.storageIsAFile);
        advance(0.6f);
        tap(worldPositionOf(open[0]->getPositiveButton()));
        advance(0.5f);
        EXPECT_TRUE(dialogs().empty());
        EXPECT_EQ(mainLayer(), map) << "the map goes on";
    }
}

TEST_F(ButtonsLayerTest, OnAWideScreenThePhotoIsWhatTheScreenShowsWithoutTheBar)
{
    engine::test::resetDirector();
    layOutFor(960, 540);
    GameSelectLayer* map = showMap();
    ASSERT_NE(map, nullptr);
    ButtonsLayer* bar = map->getButtonsLayer();
    engine::Clock::setWallMillisSource([] { return int64_t{777}; });
    Director* director = Director::getInstance();
    engine::Renderer* renderer = director->getRenderer();
    const Vec2 origin = director->getVisibleOrigin();
    const engine::Size visible = director->getVisibleSize();
    // The checks below mean little unless the layout is really cropped. With y starting at 128, a
    // photo taken from the layout's corner instead of the visible one would come out shifted.
    ASSERT_NEAR(origin.y, 128, 0.01f);

    // What the screen shows at photo points (x from the left, y from the top of the window),
    // once with the bar and once without; no time passes between these frames and the photo.
    struct Sample {
        int x;
        int yFromTop;
    };
    const Vec2 home = worldPositionOf(bar->getHomeButton());
    const Vec2 camera = worldPositionOf(bar->getCameraButton());
    auto toPhoto = [&](const Vec2& p) {
        // Turns a world point into a distance from the top left of the visible window. Home at
        // (62, 834), moved down by 30, is (62, 804) and becomes about x = 62, y = 128 + 768 - 804
        // = 92.
        return Sample{static_cast<int>(p.x - origin.x), static_cast<int>(origin.y + visible.height - p.y)};
    };
    const Sample onBar[] = {toPhoto(home + Vec2(0, -30)), toPhoto(camera + Vec2(0, 20)), toPhoto(home + Vec2(20, 5))};
    // The four corners, the middle and two points between them, so that a cropped, shifted or
    // mirrored photo is likely to differ somewhere.
    const Sample elsewhere[] = {{4, 4}, {1360, 4}, {4, 763}, {1360, 763}, {683, 384}, {300, 500}, {1000, 200}};
    auto screenAt = [&](const Sample& s) {
        // The way back from toPhoto; the half point aims at the middle of the one-point cell and
        // not at its edge.
        return renderer->readPixelAt(Vec2(origin.x + s.x + 0.5f, origin.y + visible.height - s.yFromTop - 0.5f));
    };
    // The frame without the bar supplies the expected colours for all points. The bar is then
    // shown again and drawn, so the press starts from the normal state and has to hide the bar
    // itself.
    bar->setVisible(false);
    director->drawFrame(0.0f);
    std::vector<Color4B> withoutBar;
    for (const Sample& s : onBar) {
        withoutBar.push_back(screenAt(s));
    }
    std::vector<Color4B> screen;
    for (const Sample& s : elsewhere) {
        screen.push_back(screenAt(s));
    }
    bar->setVisible(true);
    director->drawFrame(0.0f);
    std::vector<Color4B> withBar;
    for (const Sample& s : onBar) {
        withBar.push_back(screenAt(s));
    }

    bar->_onBtnClicked(bar->getCameraButton());
    // The visible window, 1365 x 768 points, in the screen's own pixels.
    Photo photo = loadPhoto(album() / "777.jpg");
    const float scale = director->getContentScale();
    // These stop the test before any pixel is read; a photo that failed to load has width 0 and no
    // bytes to index.
    ASSERT_EQ(photo.width, 960);
    ASSERT_EQ(photo.height, 540);
    auto photoAt = [&](const Sample& s) {
        // Points become pixels by the content scale, 960 / 1365.33 = 0.703. The farthest sample,
        // (1360, 763), lands on pixel (956, 536), still inside 960 x 540.
        return photo.at(static_cast<int>(s.x * scale), static_cast<int>(s.yFromTop * scale));
    };
    for (size_t i = 0; i < std::size(onBar); ++i) {
        SCOPED_TRACE(testing::Message() << "bar point " << onBar[i].x << ", " << onBar[i].yFromTop);
        // Makes sure the point really lies on a button's artwork. If both frames had the same
        // colour here, the next check would pass even with the bar in the photo. The tolerance of
        // 24 there leaves room for JPEG loss and stays well below the 40 asked for here.
        EXPECT_FALSE(engine::test::colorNear(withBar[i], withoutBar[i], 40)) << "the bar shows on screen here";
        EXPECT_TRUE(engine::test::colorNear(photoAt(onBar[i]), withoutBar[i], 24));
    }
    for (size_t i = 0; i < std::size(elsewhere); ++i) {
        SCOPED_TRACE(testing::Message() << "point " << elsewhere[i].x << ", " << elsewhere[i].yFromTop);
        EXPECT_TRUE(engine::test::colorNear(photoAt(elsewhere[i]), screen[i], 24));
    }
    advance(0.6f);
    tap(worldPositionOf(dialogs()[0]->getPositiveButton()));
    advance(0.5f);
}

} // namespace
