/*
 * Plays the hive decorating board by touch and by direct calls to its callbacks, judging paint by
 * comparing images of the drawing board pixel by pixel. The suite first points the writable path
 * and the user database at a temporary directory and unlocks three items there. Each test then
 * gets a new board that has had a second to settle. The usual order is category, item, finger:
 * canvas() is taken before and after, and compare() sorts the changed pixels by whether the hive
 * was there.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "Classes/Component/MovableItem.h"
#include "Classes/Component/RectMenu.h"
#include "Classes/Component/ScrawlTexture.h"
#include "Classes/Reward/ItemManager.h"
#include "Classes/Scene/GameController.h"
#include "Classes/Work/BeeHomeLayer.h"
#include "Classes/util/DRScrollView.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/UserDefault.h"
#include "engine/render/Image.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ControlButton.h"
#include "support/EngineTestSupport.h"
#include "support/KitTestSupport.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec2;

class Recorder : public BeeHomeLayerDelegate {
public:
    // Keeps the indexes in order of arrival, so one comparison checks both the value and that it
    // came once.
    void onBeeHomeGameDone(int homeIndex) override { done.push_back(homeIndex); }
    std::vector<int> done;
};

class BeeHomeLayerTest : public engine::test::StageTest {
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps test programs that run at the same time out of each other's files.
        s_dir = fs::temp_directory_path() / ("mellivo-beehome-" + std::to_string(getpid()));
        fs::create_directories(s_dir);
        engine::FileUtils::getInstance()->setWritablePath(s_dir.string());
        // Comes before the ItemManager calls, so that the install data and the unlocks go into the
        // temporary database.
        engine::UserDefault::getInstance()->resetForPath((s_dir / "UserDefault.sqlite").string());
        ItemManager::getInstance()->doFirstInstallDataInit();
        // Colours 3 and 5 and decoration 2 are the ones the tests use as unlocked; colour 7 and
        // decoration 1 stay locked on purpose.
        ItemManager::getInstance()->setItemUnlock("Work/color/3.png");
        ItemManager::getInstance()->setItemUnlock("Work/color/5.png");
        ItemManager::getInstance()->setItemUnlock("Work/extras/2.png");
    }
    static void TearDownTestSuite()
    {
        // Leaves the database in the directory before the directory is deleted.
        engine::UserDefault::getInstance()->resetForPath("");
        fs::remove_all(s_dir);
    }

    void SetUp() override
    {
        StageTest::SetUp();
        // Seeded before the board is created, so random choices made while building it repeat from
        // run to run.
        srand48(11);
        board = BeeHomeLayer::createHomeIndex(1);
        ASSERT_NE(board, nullptr);
        board->setDelegate(&recorder);
        stage->addChild(board);
        advance(1.0f); // the hive has slid in and settled
    }

    // The item of the list with that number (its tag).
    engine::Node* entry(int number) const { return board->getItemMenu()->getChildByTag(number); }
    void showCategory(int category)
    {
        auto* button = board->getCategoryScroll()->getContainer()->getChildByTag(category);
        // A fatal assertion in a helper only leaves the helper; the calling test goes on with the
        // old category.
        ASSERT_NE(button, nullptr);
        board->_onCategoryDidSelect(button);
    }
    void choose(int number) { board->_onItemDidSelect(entry(number)); }
    std::vector<int> ticked() const
    {
        std::vector<int> found;
        for (engine::Node* item : board->getItemMenu()->getChildren()) {
            // A tick is a child of the list item, found by its fixed tag, so it goes away when the
            // item does.
            if (item->getChildByTag(BeeHomeLayer::kTickTag) != nullptr) {
                found.push_back(item->getTag());
            }
        }
        return found;
    }
    // A finger across the whole board, through the hive and the empty room around it.
    void scribble()
    {
        engine::Touch* finger = began(Vec2(380, 120));
        for (int i = 0; i < 40; ++i) {
            // Forty moves of 16 reach x 1020, and twenty of 14 with twenty of 4 raise y by 360, so
            // the stroke ends at (1020, 480).
            moveBy(finger, Vec2(16, i % 2 == 0 ? 14.0f : 4.0f));
        }
        ended(finger);
    }
    engine::RefPtr<engine::Image> canvas() const { return board->getDrawBoard()->makeImage(); }
    // Finds the first loose sticker among the board's children; null means that none is waiting to
    // be placed.
    MovableItem* sticker() const
    {
        for (engine::Node* child : board->getChildren()) {
            if (auto* item = dynamic_cast<MovableItem*>(child)) {
                return item;
            }
        }
        return nullptr;
    }

    static fs::path s_dir;
    // Not owned here: the stage holds the board as its child.
    BeeHomeLayer* board = nullptr;
    Recorder recorder;
};

fs::path BeeHomeLayerTest::s_dir;

struct Difference {
    // Should stay 0 after any painting, since alpha is the hive's outline and paint may only
    // change colour.
    int alphaChanged = 0;
    int colourOutside = 0; // colour changed where the hive is transparent
    int colourInside = 0;
};

// Both images must have the same size and four bytes per pixel, as the length of the first one
// bounds the loop for both.
Difference compare(const engine::Image& before, const engine::Image& after)
{
    Difference d;
    const auto& a = before.getData();
    const auto& b = after.getData();
    for (size_t i = 0; i < a.size(); i += 4) {
        if (a[i + 3] != b[i + 3]) {
            ++d.alphaChanged;
        }
        const bool colour = a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
        if (colour) {
            // Goes by the alpha of the earlier image: a pixel going from 0,0,0,0 to 255,0,0,0
            // counts as outside. Alpha is counted apart, so one pixel can add to two counters.
            ++(a[i + 3] == 0 ? d.colourOutside : d.colourInside);
        }
    }
    return d;
}

TEST_F(BeeHomeLayerTest, OpensOnTheDecorationsWithLockedItemsGreyed)
{
    EXPECT_EQ(board->getCategory(), BeeHomeLayer::kDecorationCategory);
    EXPECT_EQ(board->getItemMenu()->getChildrenCount(), 27u);
    EXPECT_EQ(entry(1)->getOpacity(), BeeHomeLayer::kLockedOpacity);
    EXPECT_EQ(entry(1)->getColor(), BeeHomeLayer::kLockedColor);
    EXPECT_EQ(entry(2)->getOpacity(), 255);
    // The 1-s scroll has brought the first entry to the top.
    EXPECT_EQ(board->getItemScroll()->getContentOffset(), board->getItemScroll()->minContainerOffset());
    showCategory(BeeHomeLayer::kColorCategory);
    EXPECT_EQ(board->getItemMenu()->getChildrenCount(), 13u);
    // y grows upwards, so a greater y for the first entry means that the list reads from top to
    // bottom.
    EXPECT_GT(entry(1)->getPositionY(), entry(13)->getPositionY());
}

TEST_F(BeeHomeLayerTest, PaintAndStickersNeverLeaveTheHive)
{
    engine::RefPtr<engine::Image> hive = canvas();
    scribble();
    Difference d = compare(*hive, *canvas());
    EXPECT_EQ(d.colourInside + d.colourOutside, 0) << "no colour chosen yet";

    showCategory(BeeHomeLayer::kColorCategory);
    choose(5);
    scribble();
    engine::RefPtr<engine::Image> painted = canvas();
    d = compare(*hive, *painted);
    EXPECT_EQ(d.alphaChanged, 0);
    EXPECT_EQ(d.colourOutside, 0);
    // Shows that the stroke really crossed the hive; without it the zeros above could come from a
    // pen that paints nothing.
    EXPECT_GT(d.colourInside, 2000);

    // A sticker let go in the empty room prints nothing; one let go on the hive prints there only.
    showCategory(BeeHomeLayer::kDecorationCategory);
    choose(2);
    // Gives the new sticker time to settle before its position is used for the touch.
    advance(0.5f);
    ASSERT_NE(sticker(), nullptr);
    engine::Touch* finger = began(sticker()->getPosition());
    for (int i = 0; i < 10; ++i) {
        // Ten moves add up to (-400, 300), which takes the sticker off the hive.
        moveBy(finger, Vec2(-40, 30));
    }
    ended(finger);
    EXPECT_EQ(sticker(), nullptr) << "printed and removed";
    // Measured against the painted image, not the bare hive, so the earlier scribble does not
    // count.
    d = compare(*painted, *canvas());
    EXPECT_EQ(d.alphaChanged + d.colourInside + d.colourOutside, 0);

    choose(2);
    advance(0.5f);
    ASSERT_NE(sticker(), nullptr);
    finger = began(sticker()->getPosition());
    // A short drag that keeps at least part of the sticker over the hive.
    moveBy(finger, Vec2(60, -10));
    ended(finger);
    d = compare(*painted, *canvas());
    EXPECT_EQ(d.alphaChanged, 0);
    EXPECT_EQ(d.colourOutside, 0);
    EXPECT_GT(d.colourInside, 500);

    // After a decoration the finger paints no more.
    engine::RefPtr<engine::Image> stickered = canvas();
    scribble();
    d = compare(*stickered, *canvas());
    EXPECT_EQ(d.colourInside, 0);
}

TEST_F(BeeHomeLayerTest, SlowFingersPaintAsMuchAsFastOnes)
{
    showCategory(BeeHomeLayer::kColorCategory);
    choose(5);
    // Two fingers at once, 0.4 points a move (24 points a second at 60 frames), then the same
    // two strokes in two quick moves each, 60 points lower.
    const Vec2 starts[] = {Vec2(600, 420), Vec2(600, 390)};
    constexpr int kMoves = 100;
    constexpr float kStep = 0.4f;
    engine::RefPtr<engine::Image> before = canvas();
    // The moves of the two fingers alternate, so progress too small to paint has to be kept per
    // finger; a shared remainder would mix the strokes.
    engine::Touch* fingers[2] = {began(starts[0], 1), began(starts[1], 2)};
    for (int i = 0; i < kMoves; ++i) {
        for (engine::Touch* finger : fingers) {
            moveBy(finger, Vec2(kStep, 0));
        }
    }
    for (engine::Touch* finger : fingers) {
        ended(finger);
    }
    engine::RefPtr<engine::Image> slow = canvas();
    for (int f = 0; f < 2; ++f) {
        // Covers the same 40 points as 100 moves of 0.4, but in two moves of 20.
        engine::Touch* finger = began(starts[f] - Vec2(0, 60), 3 + f);
        moveBy(finger, Vec2(kStep * kMoves / 2, 0));
        moveBy(finger, Vec2(kStep * kMoves / 2, 0));
        ended(finger);
    }
    const int slowPixels = compare(*before, *slow).colourInside;
    // Starts from the slow image, so only pixels added by the quick strokes are counted.
    const int fastPixels = compare(*slow, *canvas()).colourInside;
    EXPECT_GT(fastPixels, 1000);
    EXPECT_NEAR(slowPixels, fastPixels, fastPixels / 10);
}

TEST_F(BeeHomeLayerTest, TheHiveAndItsPaintSurviveALostDrawingContext)
{
    showCategory(BeeHomeLayer::kColorCategory);
    choose(3);
    scribble();
    engine::RefPtr<engine::Image> painted = canvas();
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    // The order matters: the background event comes while the old context still lives, and the
    // foreground event once the new one exists. Textures die with their context, so the pixels
    // have to be carried across.
    center->post("event_come_to_background");
    ASSERT_TRUE(engine::test::recreateGLContext());
    center->post("event_come_to_foreground");
    Difference d = compare(*painted, *canvas());
    EXPECT_EQ(d.alphaChanged + d.colourInside + d.colourOutside, 0);
}

TEST_F(BeeHomeLayerTest, OneColourTickAtATimeAndTheColourOutlivesTheList)
{
    showCategory(BeeHomeLayer::kColorCategory);
    choose(3);
    EXPECT_EQ(ticked(), std::vector<int>{3});
    choose(5);
    EXPECT_EQ(ticked(), std::vector<int>{5});
    EXPECT_EQ(board->getDrawBoard()->getPen()->getColor(), (engine::Color3B{255, 0, 0}));
    showCategory(BeeHomeLayer::kDecorationCategory);
    showCategory(BeeHomeLayer::kColorCategory);
    // Changing the category builds the list anew and loses the tick, while the colour lives in the
    // drawing board's pen and stays.
    EXPECT_TRUE(ticked().empty());
    EXPECT_EQ(board->getDrawBoard()->getPen()->getColor(), (engine::Color3B{255, 0, 0}));
    EXPECT_TRUE(board->getDrawBoard()->getAllowPaint());
}

TEST_F(BeeHomeLayerTest, ALockedItemLeadsToAHoppingGameThatAwardsIt)
{
    GameController* controller = GameController::getInstance();
    // The controller is shared by all tests, so a key left from before could make the check below
    // pass by itself.
    controller->requestKey.clear();
    showCategory(BeeHomeLayer::kColorCategory);
    size_t mark = engine::LogRing::mark();
    choose(7);
    EXPECT_EQ(controller->requestKey, "Work/color/7.png");
    EXPECT_TRUE(engine::LogRing::containsSince(mark, "_onDressItemDidSelect lKey = Work/color/7.png"));
    // Either of the two games may open, so one of the log lines is enough.
    EXPECT_TRUE(engine::LogRing::containsSince(mark, "GameController::enterLandGameScene") ||
                engine::LogRing::containsSince(mark, "GameController::enterRiverGameScene"));
    EXPECT_TRUE(ticked().empty());
    // A locked colour must not switch painting on, even though it was tapped.
    EXPECT_FALSE(board->getDrawBoard()->getAllowPaint());
    controller->requestKey.clear();
}

TEST_F(BeeHomeLayerTest, TheHoneyComesAboutFiveSecondsAfterTheFlowerGame)
{
    // Noted before the shaking, as the hive ends 20 points to the left of it.
    const Vec2 rest = board->getDrawBoard()->getPosition();
    board->_onNext(board->getNextButton());
    EXPECT_FALSE(board->getNextButton()->isVisible());
    // Stands in for playing the flower game; 2 is the honey index, which comes back as the pot
    // number below.
    board->onPickFlowerGameDone(2, kTargetFlowersLvhua);
    EXPECT_EQ(board->getCategoryStrip(), nullptr);
    EXPECT_EQ(board->getItemStrip(), nullptr);
    int flowers = 0;
    for (engine::Node* child : board->getChildren()) {
        flowers += child->getLocalZOrder() == BeeHomeLayer::kZFlyingFlower ? 1 : 0;
    }
    EXPECT_EQ(flowers, BeeHomeLayer::kFlyingFlowers);

    // Counted from the end of the game, the pot is missing at 3.9 s and there at 4.2 s, and done
    // is silent at 4.9 s and told by 5.1 s.
    advance(3.9f);
    EXPECT_EQ(board->getHoneyPot(), nullptr) << "still shaking";
    advance(0.3f);
    ASSERT_NE(board->getHoneyPot(), nullptr);
    EXPECT_NEAR(board->getDrawBoard()->getPositionX(), rest.x - 20.0f, 0.01f);
    advance(0.7f);
    EXPECT_TRUE(recorder.done.empty());
    advance(0.2f);
    // The home index given at creation is reported, not the honey index.
    EXPECT_EQ(recorder.done, std::vector<int>{1});
    EXPECT_NE(board->getHoneyPot()->getActionByTag(BeeHomeLayer::kPotBreathTag), nullptr);
    EXPECT_EQ(board->getPotNumber(), 2);
}

} // namespace
