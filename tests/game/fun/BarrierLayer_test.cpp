// The stepping-stone grid on a stage of its own: first kinds, which column takes taps, scrolling
// and wrapping, the wrong stone, the blocking flag and the press zoom.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Classes/Fun/BarrierLayer.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Image.h"
#include "support/KitTestSupport.h"

namespace {

// Stage width behind the expected x positions. A column stands at kW / 6 + c * kW / 3, which gives
// about 170.7, 512, 853.3 and 1194.7, so the fourth column waits beyond the right edge.
constexpr float kW = 1024.0f;

// Keeps the callbacks in the order they come, so a test can check both how often and for which
// stone the grid reported. The pointers are borrowed: they may be used only while the grid that
// owns the stones lives.
class Recorder : public BarrierLayerDelegate {
public:
    void onClickedTargetItem(Barrier* barrier) override { clicked.push_back(barrier); }
    void onGameOver() override { ++gameOvers; }
    std::vector<Barrier*> clicked;
    int gameOvers = 0;
};

// Claims every touch it is asked about; tells whether a touch got this far.
class Probe : public engine::TouchDelegate {
public:
    bool touchBegan(engine::Touch*) override
    {
        ++seen;
        return true;
    }
    int seen = 0;
};

class BarrierLayerTest : public engine::test::StageTest {
protected:
    void SetUp() override
    {
        StageTest::SetUp();
        // The kinds are drawn at random, so a fixed seed makes each test see the same grid. A test
        // that needs another layout seeds again just before makeGrid().
        srand48(11);
    }

    // Builds a grid from one safe picture and one cracked picture and puts it on the stage. The
    // grid comes back still in its game over state, in which taps are swallowed, so a test that
    // wants them to count calls setGameOver(false) first.
    BarrierLayer* makeGrid()
    {
        BarrierLayer* grid = BarrierLayer::create({"Fun/shuzhuang_1.png"}, {"Fun/shuzhuang_2.png"});
        grid->setDelegate(&recorder);
        stage->addChild(grid);
        return grid;
    }

    // The on-screen centre of a stone.
    static engine::Vec2 at(const Barrier* barrier)
    {
        // A stone's position is relative to its parent, while touches are given in world
        // coordinates.
        return barrier->getParent()->convertToWorldSpace(barrier->getPosition());
    }

    void tap(const Barrier* barrier)
    {
        // Press and release carry the same touch, at the point where the stone was when pressed,
        // with one frame between them. A tap on a moving stone therefore aims at where it is now,
        // not where it started.
        engine::Touch* touch = began(at(barrier), ++m_id);
        advance(1.0f / 60.0f);
        ended(touch);
    }

    // The column now at the touchable step (the right third).
    static int activeColumn(const BarrierLayer* grid)
    {
        for (int c = 0; c < BarrierLayer::kColumns; ++c) {
            // Row 0 speaks for its whole column, because the stones of a column share one step.
            // Steps run from 0 (waiting beyond the right edge) through 1 (right third) and 2
            // (centre) to 3 (left).
            if (grid->getBarrier(c, 0)->getCurrentStep() == 1) {
                return c;
            }
        }
        return -1;
    }

    static Barrier* stoneOfType(const BarrierLayer* grid, int col, BarrierType type)
    {
        // The search starts at the front row, so when a column holds two stones of the type the
        // nearer one is returned.
        for (int r = 0; r < BarrierLayer::kRows; ++r) {
            if (grid->getBarrier(col, r)->getType() == type) {
                return grid->getBarrier(col, r);
            }
        }
        return nullptr;
    }

    static bool holdsTarget(const BarrierLayer* grid, int col)
    {
        return stoneOfType(grid, col, kBarrierTypeTarget) != nullptr;
    }

    Recorder recorder;
    // Number of the last touch; it is raised before use, so successive taps in one test have
    // different ids.
    int m_id = 0;
};

// Runs over several seeds because only part of the layout is fixed: the two left columns have one
// target in the middle row, while the other two are merely promised a target somewhere.
TEST_F(BarrierLayerTest, FirstKindsLeaveOnlyTheLandingStonesOnTheLeftAndATargetInEveryOtherColumn)
{
    for (long seed : {1L, 2L, 3L, 5L, 8L, 13L, 21L, 34L}) {
        srand48(seed);
        BarrierLayer* grid = makeGrid();
        for (int c : {0, 1}) {
            EXPECT_EQ(grid->getBarrier(c, 0)->getType(), kBarrierTypeEmpty) << "seed " << seed;
            EXPECT_EQ(grid->getBarrier(c, 1)->getType(), kBarrierTypeTarget) << "seed " << seed;
            EXPECT_EQ(grid->getBarrier(c, 2)->getType(), kBarrierTypeEmpty) << "seed " << seed;
            EXPECT_FALSE(grid->getBarrier(c, 0)->isVisible());
        }
        EXPECT_TRUE(holdsTarget(grid, 2)) << "seed " << seed;
        EXPECT_TRUE(holdsTarget(grid, 3)) << "seed " << seed;
        for (int c = 0; c < BarrierLayer::kColumns; ++c) {
            for (int r = 0; r < BarrierLayer::kRows; ++r) {
                const Barrier* stone = grid->getBarrier(c, r);
                // For column 2 and row 2 these three lines expect x = 853.3, y = 320 and scale
                // 0.8: rows further back stand higher and are smaller.
                EXPECT_FLOAT_EQ(stone->getPositionX(), kW / 6 + c * kW / 3);
                EXPECT_FLOAT_EQ(stone->getPositionY(), 140.0f + 90.0f * r);
                EXPECT_FLOAT_EQ(stone->getScale(), 1.0f - 0.1f * r);
                // Columns 0 to 3 start at steps 3, 2, 1 and 0, which makes column 2 the first one
                // to be tapped.
                EXPECT_EQ(stone->getCurrentStep(), 3 - c);
                EXPECT_EQ(stone->isTouchEnabled(), c == 2 && stone->getType() != kBarrierTypeEmpty);
            }
        }
        // The old grid must go before the next seed, or the grids would pile up on the stage.
        grid->removeFromParent();
    }
}

// Uses the probe to tell two kinds of ignored tap apart: during a game over the grid claims the
// touch and nothing below hears of it, while in play a tap outside the active column is passed on.
TEST_F(BarrierLayerTest, EveryTouchIsSwallowedWhileTheGameIsOver)
{
    BarrierLayer* grid = makeGrid();
    Probe menuProbe; // where the engine's menus ask
    engine::TouchDispatcher::getInstance()->addTargetedDelegate(&menuProbe, -128, true);
    advance(0.1f);
    Barrier* target = stoneOfType(grid, 2, kBarrierTypeTarget);

    // A target in the active column would count in play, so the silence here comes from the game
    // over state alone.
    tap(target);
    EXPECT_TRUE(recorder.clicked.empty());
    EXPECT_EQ(menuProbe.seen, 0);

    grid->setGameOver(false);
    tap(grid->getBarrier(1, 1)); // not the active column: reaches whatever lies below
    EXPECT_EQ(menuProbe.seen, 1);
    // The probe is a local object, so it has to be unregistered before it goes out of scope; the
    // dispatcher would otherwise be left with a dangling pointer.
    engine::TouchDispatcher::getInstance()->removeDelegate(&menuProbe);
}

TEST_F(BarrierLayerTest, OnlyTheActiveColumnTakesTapsAndTwoQuickTapsMakeOneHop)
{
    BarrierLayer* grid = makeGrid();
    grid->setGameOver(false);
    advance(0.1f);

    // Both of these stones are visible targets, so it is their step (2 and 3) and not their kind
    // that refuses the tap.
    tap(grid->getBarrier(1, 1));
    tap(grid->getBarrier(0, 1));
    EXPECT_TRUE(recorder.clicked.empty()) << "the centre and left columns never take taps";

    Barrier* target = stoneOfType(grid, 2, kBarrierTypeTarget);
    tap(target);
    tap(target);
    // The five taps on this column take about 5/60 s together, far less than a hop, so the later
    // ones arrive while the stones are still scrolling and must be dropped.
    for (int r = 0; r < BarrierLayer::kRows; ++r) {
        tap(grid->getBarrier(2, r));
    }
    ASSERT_EQ(recorder.clicked.size(), 1u);
    EXPECT_EQ(recorder.clicked.front(), target);
}

TEST_F(BarrierLayerTest, AHopScrollsEveryStoneAndTheLeftColumnWrapsBehindTheRightEdgeWithNewKinds)
{
    BarrierLayer* grid = makeGrid();
    grid->setGameOver(false);
    advance(0.1f);
    std::vector<float> before;
    for (int c = 0; c < BarrierLayer::kColumns; ++c) {
        for (int r = 0; r < BarrierLayer::kRows; ++r) {
            // Filled column by column, so stone (c, r) is found at index c * 3 + r, where 3 is the
            // number of rows: stone (2, 1) is entry 7.
            before.push_back(grid->getBarrier(c, r)->getPositionX());
        }
    }
    const size_t mark = engine::LogRing::mark();
    tap(stoneOfType(grid, 2, kBarrierTypeTarget));
    advance(0.8f);

    // Starts at column 1, since column 0 does not simply move left by a third; it wraps and is
    // checked on its own below.
    for (int c = 1; c < BarrierLayer::kColumns; ++c) {
        for (int r = 0; r < BarrierLayer::kRows; ++r) {
            EXPECT_NEAR(grid->getBarrier(c, r)->getPositionX(), before[c * 3 + r] - kW / 3, 0.01f);
        }
    }
    for (int r = 0; r < BarrierLayer::kRows; ++r) {
        // 7 * 1024 / 6 is about 1194.7, the place column 3 had at the start and has just left, so
        // the wrapped column takes over the hidden spot.
        EXPECT_FLOAT_EQ(grid->getBarrier(0, r)->getPositionX(), 7 * kW / 6);
        EXPECT_EQ(grid->getBarrier(0, r)->getCurrentStep(), 0);
    }
    // The mark was set just before the tap, so this counts the wraps of this hop alone: one for
    // the column, not one for each of its stones.
    EXPECT_EQ(engine::LogRing::countSince(mark, "pCol = 0"), 1u);
    EXPECT_TRUE(holdsTarget(grid, 0));
    EXPECT_EQ(activeColumn(grid), 3) << "the hidden column comes in and takes the next tap";

    Barrier* next = stoneOfType(grid, 3, kBarrierTypeTarget);
    // No wait is needed before the check, because the delegate is told at the release and not when
    // the scroll ends.
    tap(next);
    ASSERT_EQ(recorder.clicked.size(), 2u);
    EXPECT_EQ(recorder.clicked.back(), next);
}

TEST_F(BarrierLayerTest, ColumnsKeepCyclingWithATargetEveryTime)
{
    BarrierLayer* grid = makeGrid();
    grid->setGameOver(false);
    advance(0.1f);
    // With four columns, twelve hops bring every column to the active place three times, in the
    // order 2, 3, 0, 1. From the third hop on, the tapped column has already wrapped and been
    // given new kinds.
    for (int hop = 0; hop < 12; ++hop) {
        const int col = activeColumn(grid);
        // Stops the test before a -1 could be used as a column index.
        ASSERT_GE(col, 0);
        Barrier* target = stoneOfType(grid, col, kBarrierTypeTarget);
        ASSERT_NE(target, nullptr) << "hop " << hop;
        // The tolerance is the same for the last hop as for the first, so rounding errors must not
        // add up from scroll to scroll.
        EXPECT_NEAR(at(target).x, 5 * kW / 6, 0.01f) << "hop " << hop;
        tap(target);
        advance(0.8f);
    }
    EXPECT_EQ(recorder.clicked.size(), 12u);
}

TEST_F(BarrierLayerTest, AWrongStoneFadesAsTheBeeLandsAndThenReportsTheGameOver)
{
    Barrier* wrong = nullptr;
    BarrierLayer* grid = nullptr;
    // A wrong stone in column 2 is a matter of chance, so seeds are tried until one appears. Each
    // failed grid is taken off the stage first; when the loop ends, wrong belongs to the grid
    // still standing.
    for (long seed = 1; wrong == nullptr && seed < 200; ++seed) {
        if (grid != nullptr) {
            grid->removeFromParent();
        }
        srand48(seed);
        grid = makeGrid();
        wrong = stoneOfType(grid, 2, kBarrierTypeWrong);
    }
    ASSERT_NE(wrong, nullptr);
    grid->setGameOver(false);
    advance(0.1f);

    const size_t mark = engine::LogRing::mark();
    tap(wrong);
    // A wrong stone is reported as clicked just like a safe one, and at once; the game over is a
    // separate, later call.
    ASSERT_EQ(recorder.clicked.size(), 1u);
    EXPECT_EQ(recorder.clicked.front(), wrong);
    EXPECT_TRUE(engine::LogRing::containsSince(mark, "BarrierLayer::_gameOverAnimation"));
    // Counted from the release, the stone is still opaque at 0.7 s, and by 1.05 s it has faded and
    // the game over has been reported.
    advance(0.7f);
    EXPECT_EQ(wrong->getOpacity(), 255);
    EXPECT_EQ(recorder.gameOvers, 0);
    advance(0.35f);
    EXPECT_EQ(wrong->getOpacity(), 0);
    EXPECT_EQ(recorder.gameOvers, 1);
}

TEST_F(BarrierLayerTest, APressZoomsAStoneFromItsOwnRowScale)
{
    BarrierLayer* grid = makeGrid();
    grid->setGameOver(false);
    advance(0.1f);
    Barrier* back = grid->getBarrier(2, 2);
    // The drawn kind could be empty, which is hidden and takes no touch, so the test sets the kind
    // and enables the touch itself.
    back->setType(kBarrierTypeTarget);
    back->setTouchEnabled(true);

    engine::Touch* touch = began(at(back));
    advance(0.1f);
    // Row 2 rests at 0.8 and grows to 0.9, so the press adds 0.1 to the row's scale; a factor of
    // 1.1 would give 0.88.
    EXPECT_NEAR(back->getScale(), 0.9f, 1e-4f);
    touch->moveTo(at(back) + engine::Vec2(400.0f, 0.0f));
    // Moving the touch object tells nobody by itself; the dispatcher has to pass the move on
    // before the stone can shrink back.
    engine::TouchDispatcher::getInstance()->touchesMoved({touch});
    advance(0.1f);
    EXPECT_NEAR(back->getScale(), 0.8f, 1e-4f);
    ended(touch);
    EXPECT_TRUE(recorder.clicked.empty()) << "released outside the stone";
}

TEST_F(BarrierLayerTest, AnEmptyPlaceIsHiddenAndNeverTappable)
{
    BarrierLayer* grid = makeGrid();
    grid->setGameOver(false);
    advance(0.1f);
    Barrier* place = grid->getBarrier(2, 0);
    place->setType(kBarrierTypeEmpty);
    EXPECT_FALSE(place->isVisible());
    EXPECT_FALSE(place->isTouchEnabled());
    // Step 1 is what opens other stones to taps, so this shows that being empty outranks the step.
    place->setStep(1);
    EXPECT_FALSE(place->isTouchEnabled());
    tap(place);
    EXPECT_TRUE(recorder.clicked.empty());
    const size_t mark = engine::LogRing::mark();
    EXPECT_EQ(place->getBackgroundSpriteForType(kBarrierTypeEmpty), nullptr);
    EXPECT_TRUE(engine::LogRing::containsSince(mark, "Barrier::getBackgroundSpriteForType==>no picture for type"));
}

// Whether the stone's own picture is solid at a point of the screen, read from the file.
bool solidAt(const Barrier* stone, const engine::Image* image, engine::Vec2 world)
{
    // Going through the node's own space undoes the row scale and the scroll, so the point can be
    // compared with the unscaled content size.
    const engine::Vec2 local = stone->convertToNodeSpace(world);
    const engine::Size size = stone->getContentSize();
    const int x = static_cast<int>(local.x / size.width * static_cast<float>(image->getWidth()));
    // Picture rows count from the top and node coordinates from the bottom, hence the flip: a
    // point a quarter of the way up the stone is read three quarters of the way down the picture.
    const int y = static_cast<int>((1.0f - local.y / size.height) * static_cast<float>(image->getHeight()));
    return image->getPixel(x, y).a >= 128;
}

TEST_F(BarrierLayerTest, ATapGoesToTheStoneTheChildSeesThereAndNearerStonesAreDrawnOver)
{
    BarrierLayer* grid = makeGrid();
    grid->setGameOver(false);
    advance(0.1f);
    const int col = activeColumn(grid);
    ASSERT_GE(col, 0);
    Barrier* front = grid->getBarrier(col, 0);
    Barrier* middle = grid->getBarrier(col, 1);
    EXPECT_GT(front->getLocalZOrder(), middle->getLocalZOrder());
    EXPECT_GT(middle->getLocalZOrder(), grid->getBarrier(col, 2)->getLocalZOrder());
    // A cracked stone in front of a safe one, as when the child loses by tapping the safe one.
    front->setType(kBarrierTypeWrong);
    middle->setType(kBarrierTypeTarget);
    engine::RefPtr<engine::Image> frontPicture(engine::Image::createWithPngFile("Fun/shuzhuang_2.png"));
    engine::RefPtr<engine::Image> middlePicture(engine::Image::createWithPngFile("Fun/shuzhuang_1.png"));
    ASSERT_TRUE(frontPicture && middlePicture);

    // Where both boxes overlap: points the middle stone shows through the front one's box, and
    // points where the front one itself shows.
    const engine::Rect frontBox(front->getParent()->convertToWorldSpace(front->getBoundingBox().origin),
                                front->getBoundingBox().size);
    // A negative x means not found yet. The active column stands in the right third, so a real
    // point cannot be mistaken for it.
    engine::Vec2 throughFront(-1, -1);
    engine::Vec2 onFront(-1, -1);
    // Only the upper half of the front box is scanned, because the middle stone stands 90 higher
    // and overlaps there. The first point of each sort is kept.
    for (float y = frontBox.getMaxY() - 1; y > frontBox.getMidY(); y -= 2) {
        for (float x = frontBox.getMinX() + 1; x < frontBox.getMaxX(); x += 2) {
            const engine::Vec2 p(x, y);
            const bool f = solidAt(front, frontPicture.get(), p);
            const bool m = solidAt(middle, middlePicture.get(), p);
            if (!f && m && throughFront.x < 0) {
                throughFront = p;
            }
            // This point is never tapped; it proves that the two pictures really overlap, so that
            // drawing order matters here.
            if (f && m && onFront.x < 0) {
                onFront = p;
            }
        }
    }
    ASSERT_GE(throughFront.x, 0) << "the middle stone shows inside the front stone's box";
    ASSERT_GE(onFront.x, 0) << "the front stone covers part of the middle one";

    // tap() aims at a stone's centre, so the press and release are written out to hit the chosen
    // point.
    engine::Touch* touch = began(throughFront, ++m_id);
    advance(1.0f / 60.0f);
    ended(touch);
    ASSERT_EQ(recorder.clicked.size(), 1u);
    // The point lies inside the box of the front stone, which is drawn on top, so a test of boxes
    // alone could have picked the wrong stone and lost the game.
    EXPECT_EQ(recorder.clicked.front(), middle) << "the safe stone the child sees there";
    EXPECT_EQ(recorder.gameOvers, 0);
}

} // namespace
