/*
 * Runs actions on the nodes of a bare scene and compares what the nodes show with figures worked
 * out by hand. The fixture puts a new scene with one node into the Director, and frames() moves
 * the clock in fixed steps, so results hang on dt and not on real time. One table of cases feeds
 * two tests, one for the course of an action and one for its exact end. The later tests combine
 * actions into sequences, repeats and clones, and two helper types count live nodes and steps to
 * show what survives when a running action changes the set of actions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/actions/Animate.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/actions/OrbitCamera.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/EngineTestSupport.h"

namespace engine {
namespace {

// Counts its live instances, so a test can tell that a node was really freed and not just taken
// off the scene. The count is static and is not reset between tests, so a test that makes one must
// see it freed before it ends, or the counts of later tests are off.
struct Counted : Node {
    static int alive;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};
int Counted::alive = 0;

// GoogleTest builds a new fixture for each test, but the Director is a singleton that outlives it.
// It is therefore reset on both sides: before, so that no scene or pause is inherited, and after,
// so that none is left behind.
class ActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetDirector();
        scene = Scene::create();
        // The scene has to be the running one before a frame is drawn, because actions on nodes
        // outside it stand still.
        Director::getInstance()->runWithScene(scene);
        node = Node::create();
        scene->addChild(node);
    }
    void TearDown() override { test::resetDirector(); }
    // Draws count frames of dt seconds each. How the time is cut up matters: frames(1, 1.0f) and
    // frames(4, 0.25f) pass the same second, but the first makes an action cross several of its
    // steps in one call.
    void frames(int count, float dt)
    {
        for (int i = 0; i < count; ++i) {
            Director::getInstance()->drawFrame(dt);
        }
    }
    // Plain pointers that hold no reference: the Director keeps the scene and the scene keeps the
    // node. A test that empties the scene must not use node afterwards.
    Scene* scene = nullptr;
    Node* node = nullptr;
};

// What a case reads off the node.
using Probe = std::function<std::vector<float>(Node*)>;

std::vector<float> position(Node* n)
{
    return {n->getPositionX(), n->getPositionY()};
}
std::vector<float> scale(Node* n)
{
    return {n->getScaleX(), n->getScaleY()};
}
std::vector<float> rotation(Node* n)
{
    return {n->getRotation()};
}
// Opacity and colour are whole numbers on the node and are widened to float here, so that one
// comparison serves the whole table. A tolerance of 0.02 still means equality for them.
std::vector<float> opacity(Node* n)
{
    return {static_cast<float>(n->getOpacity())};
}
std::vector<float> color(Node* n)
{
    return {static_cast<float>(n->getColor().r), static_cast<float>(n->getColor().g),
            static_cast<float>(n->getColor().b)};
}
// Reads the turn as the node stores it, not folded into one circle: two full turns backwards are
// expected to read -720, not 0.
std::vector<float> turn(Node* n)
{
    return {n->getTurnAroundVertical()};
}

// One action with the values expected at 0, 0.25, 0.5 and 1 s. The action comes from a factory
// because the table is walked several times and each walk needs a new action on a new node. A new
// case must last exactly 1 s, since the frame counts of both tests rest on it.
struct Case {
    const char* name;
    std::function<void(Node*)> setup;
    std::function<Action*()> make; // lasting 1 s
    Probe probe;
    std::vector<float> start, quarter, middle, end;
};

// Compares number by number. The tolerance of 0.02 leaves room for expected values written with
// two decimals, such as 7.61 for 7.612.
void expectNear(const std::vector<float>& actual, const std::vector<float>& expected, const char* name,
                const char* when)
{
    // The sizes must agree before the loop indexes both vectors. A failed ASSERT leaves this
    // helper only; the calling test goes on with its next check.
    ASSERT_EQ(actual.size(), expected.size()) << name << " " << when;
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 0.02f) << name << " " << when << " [" << i << "]";
    }
}

const std::vector<Case>& cases()
{
    auto none = [](Node*) {};
    // Built on the first call and shared afterwards, so a case must not keep state between runs.
    // Expected opacities and colours are rounded to the nearest whole number: a fade from 255 to 0
    // stands at 127.5 half-way and is listed as 128.
    static const std::vector<Case> table = {
        {"MoveBy",
         [](Node* n) { n->setPosition(10, 10); },
         [] {
             return MoveBy::create(1, {100, 40});
         },
         position,
         {10, 10},
         {35, 20},
         {60, 30},
         {110, 50}},
        {"MoveTo",
         none,
         [] {
             return MoveTo::create(1, {100, -20});
         },
         position,
         {0, 0},
         {25, -5},
         {50, -10},
         {100, -20}},
        {"JumpBy",
         none,
         [] {
             // The hop is a parabola, height * 4 * f * (1 - f): at a quarter 50 * 4 * 0.25 * 0.75
             // = 37.5, and the full 50 in the middle.
             return JumpBy::create(1, {100, 0}, 50, 1);
         },
         position,
         {0, 0},
         {25, 37.5f},
         {50, 50},
         {100, 0}},
        {"JumpTo two hops",
         none,
         [] {
             // Two hops in 1 s put the quarter at the top of the first hop: y is 10 from the slope
             // plus 20 from the hop, so 30. In the middle the node touches down between the hops,
             // and 20 of slope is left.
             return JumpTo::create(1, {40, 40}, 20, 2);
         },
         position,
         {0, 0},
         {10, 30},
         {20, 20},
         {40, 40}},
        {"ScaleTo", none, [] { return ScaleTo::create(1, 2); }, scale, {1, 1}, {1.25f, 1.25f}, {1.5f, 1.5f}, {2, 2}},
        {"ScaleTo x/y", none, [] { return ScaleTo::create(1, 3, 0); }, scale, {1, 1}, {1.5f, 0.75f}, {2, 0.5f}, {3, 0}},
        {"ScaleBy",
         [](Node* n) { n->setScale(3); },
         [] { return ScaleBy::create(1, 2); },
         scale,
         {3, 3},
         {3.75f, 3.75f},
         {4.5f, 4.5f},
         {6, 6}},
        {"RotateBy",
         [](Node* n) { n->setRotation(10); },
         [] { return RotateBy::create(1, 90); },
         rotation,
         {10},
         {32.5f},
         {55},
         {100}},
        {"RotateTo the short way",
         none,
         [] { return RotateTo::create(1, 270); },
         rotation,
         {0},
         {-22.5f},
         {-45},
         {-90}},
        {"FadeTo", none, [] { return FadeTo::create(1, 55); }, opacity, {255}, {205}, {155}, {55}},
        {"FadeIn",
         [](Node* n) { n->setOpacity(0); },
         [] { return FadeIn::create(1); },
         opacity,
         {0},
         {64},
         {128},
         {255}},
        {"FadeOut", none, [] { return FadeOut::create(1); }, opacity, {255}, {191}, {128}, {0}},
        {"TintTo",
         none,
         [] { return TintTo::create(1, 0, 100, 200); },
         color,
         {255, 255, 255},
         {191, 216, 241},
         {128, 178, 228},
         {0, 100, 200}},
        {"TintBy",
         [](Node* n) {
             // Starting at 200 makes the blue channel run past its range: 200 + 100 would be 300,
             // and the end value must be held at 255 and not wrap round.
             n->setColor({200, 200, 200});
         },
         [] { return TintBy::create(1, -100, 0, 100); },
         color,
         {200, 200, 200},
         {175, 200, 225},
         {150, 200, 250},
         {100, 200, 255}},
        {"OrbitCamera",
         none,
         [] { return OrbitCamera::create(1, 1, 0, 0, -720, 0, 0); },
         turn,
         {0},
         {-180},
         {-360},
         {-720}},
        {"EaseSineIn",
         none,
         [] {
             // The easing bends time, not distance: at a quarter the sine-in curve gives 1 -
             // cos(pi / 8) = 0.0761, so 7.61 of the 100 points.
             return EaseSineIn::create(MoveBy::create(1, {100, 0}));
         },
         position,
         {0, 0},
         {7.61f, 0},
         {29.29f, 0},
         {100, 0}},
        {"EaseSineOut",
         none,
         [] {
             // The mirror of the case above: sin(pi / 8) = 0.3827 at a quarter, fast first and
             // slow at the end.
             return EaseSineOut::create(MoveBy::create(1, {100, 0}));
         },
         position,
         {0, 0},
         {38.27f, 0},
         {70.71f, 0},
         {100, 0}},
        {"EaseSineInOut",
         none,
         [] {
             // Slow at both ends: (1 - cos(pi / 4)) / 2 = 0.1464 at a quarter and exactly half the
             // way in the middle.
             return EaseSineInOut::create(MoveBy::create(1, {100, 0}));
         },
         position,
         {0, 0},
         {14.64f, 0},
         {50, 0},
         {100, 0}},
    };
    return table;
}

TEST_F(ActionsTest, EachKindStartsPassesItsMiddleAndEndsOnItsValue)
{
    // Cases run one after another, each on a node of its own, so what one leaves behind cannot
    // shift the start of the next. A step of 0.25 is exact in binary, so four of them make exactly
    // 1 s.
    for (const Case& c : cases()) {
        Node* n = Node::create();
        scene->addChild(n);
        c.setup(n);
        n->runAction(c.make());
        // Read before any frame has passed: starting an action must not move the node yet.
        expectNear(c.probe(n), c.start, c.name, "at start");
        frames(1, 0.25f);
        expectNear(c.probe(n), c.quarter, c.name, "at a quarter");
        frames(1, 0.25f);
        expectNear(c.probe(n), c.middle, c.name, "in the middle");
        frames(2, 0.25f);
        expectNear(c.probe(n), c.end, c.name, "at the end");
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << c.name;
        // One frame more than needed: a finished action must have let go of the node, so the value
        // stays and does not run on.
        frames(1, 0.25f);
        expectNear(c.probe(n), c.end, c.name, "after the end");
    }
}

TEST_F(ActionsTest, TheEndValueIsExactWhateverTheFrameStep)
{
    // The steps cover a usual frame rate, two sizes that do not divide 1 s, and one frame longer
    // than the whole action. In each the last step must land on the end value itself and not near
    // it.
    for (float dt : {1.0f / 60.0f, 0.3f, 0.07f, 5.0f}) {
        for (const Case& c : cases()) {
            Node* n = Node::create();
            scene->addChild(n);
            c.setup(n);
            n->runAction(c.make());
            // Number of frames that reach 1 s: 0.3 gives 3.33, so 4 frames, and 5.0 gives 1. The
            // small amount taken off keeps 1/60, whose quotient can come out a hair above 60, from
            // asking for a 61st frame.
            int steps = static_cast<int>(std::ceil(1.0f / dt - 1e-3f));
            frames(steps, dt);
            std::vector<float> got = c.probe(n);
            ASSERT_EQ(got.size(), c.end.size());
            for (size_t i = 0; i < got.size(); ++i) {
                // Compared with EQ and not NEAR on purpose: an end value reached by adding up
                // small steps would carry rounding errors and fail here.
                EXPECT_EQ(got[i], c.end[i]) << c.name << " dt " << dt << " [" << i << "]";
            }
            EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << c.name << " dt " << dt;
        }
    }
}

TEST_F(ActionsTest, SequencePassesLeftoverTimeOnAndFiresEachStepOnce)
{
    // Holds a coordinate per call, so one comparison shows how often the call-backs fired and also
    // where the node stood when they did.
    std::vector<float> calls; // x at each call
    node->runAction(Sequence::create(
        {CallFunc::create([&] { calls.push_back(node->getPositionX()); }), MoveBy::create(0.5f, {10, 0}),
         CallFunc::create([&] { calls.push_back(node->getPositionX()); }), DelayTime::create(0.2f),
         MoveBy::create(0.5f, {0, 10}), CallFunc::create([&] { calls.push_back(node->getPositionY()); })}));
    // The first call-back takes no time and fires at x = 0, and the whole 0.3 s goes to the move:
    // 0.3 / 0.5 * 10 = 6.
    frames(1, 0.3f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 6);
    EXPECT_EQ(calls, std::vector<float>({0}));
    frames(1, 0.3f); // 0.6 s: first move done, 0.1 s into the wait
    EXPECT_FLOAT_EQ(node->getPositionX(), 10);
    EXPECT_EQ(calls, std::vector<float>({0, 10}));
    EXPECT_FLOAT_EQ(node->getPositionY(), 0);
    frames(1, 0.3f); // 0.9 s: 0.2 s into the second move
    EXPECT_NEAR(node->getPositionY(), 4, 1e-4);
    // 1.2 s is the length of the whole sequence, 0.5 + 0.2 + 0.5, so the last move and the
    // call-back behind it must both finish in this frame.
    frames(1, 0.3f);
    EXPECT_EQ(calls, std::vector<float>({0, 10, 10}));
    EXPECT_EQ(node->getPositionY(), 10);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SpawnRunsPartsTogetherAndLastsAsLongAsTheLongest)
{
    node->runAction(Spawn::create({MoveBy::create(1, {100, 0}), FadeOut::create(0.5f)}));
    // At 0.5 s the fade is over while the move is half-way. The spawn must still count as one
    // running action, because it lasts as long as its longest part.
    frames(2, 0.25f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    frames(2, 0.25f);
    EXPECT_EQ(node->getPositionX(), 100);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatCountsRoundsEvenAcrossALongFrame)
{
    int rounds = 0;
    node->runAction(
        Repeat::create(Sequence::create({MoveBy::create(0.5f, {10, 0}), CallFunc::create([&] { ++rounds; })}), 3));
    // One frame holds two rounds of 0.5 s. Both must run in full, with the call-back fired for
    // each, so 2 rounds and x = 20.
    frames(1, 1.0f);
    EXPECT_EQ(rounds, 2);
    EXPECT_FLOAT_EQ(node->getPositionX(), 20);
    // Time for two more rounds, but one is left: the count stops at 3, and the spare half second
    // must not move the node past 30.
    frames(1, 1.0f);
    EXPECT_EQ(rounds, 3);
    EXPECT_EQ(node->getPositionX(), 30);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // A very long repeat (the breathing of a honey pot) still steps smoothly.
    Node* pot = Node::create();
    scene->addChild(pot);
    // With this count the whole repeat lasts about 2.6e10 s, and a 0.1 s frame is lost if progress
    // is kept as a float share of that. The rounds have to be timed one by one.
    pot->runAction(Repeat::create(Sequence::create({ScaleTo::create(3, 1.1f), ScaleTo::create(3, 0.9f)}), 4294967294u));
    frames(120, 0.1f); // 12 s: two rounds, back at the start of the third
    EXPECT_NEAR(pot->getScale(), 0.9f, 1e-4);
    // The third round starts from the 0.9 that the second left, so 1.5 s of the 3 s way up to 1.1
    // gives 1.0.
    frames(15, 0.1f); // half-way up
    EXPECT_NEAR(pot->getScale(), 1.0f, 1e-3);
}

TEST_F(ActionsTest, RepeatForeverKeepsGoingAndStaysInRange)
{
    node->runAction(
        RepeatForever::create(Sequence::create({MoveBy::create(0.5f, {10, 0}), MoveBy::create(0.5f, {-10, 0})})));
    Node* spinner = Node::create();
    scene->addChild(spinner);
    spinner->runAction(RepeatForever::create(RotateBy::create(1, 360)));
    float lowest = 0, highest = 0;
    // Rounds last 1 s and frames 0.3 s, so rounds end inside frames. The leftover has to go into
    // the next round, or the position after 33 frames would lag behind 9.9 s. The extremes are
    // kept to catch an overshoot at a turning point.
    for (int i = 0; i < 33; ++i) {
        frames(1, 0.3f);
        lowest = std::min(lowest, node->getPositionX());
        highest = std::max(highest, node->getPositionX());
    }
    EXPECT_GE(lowest, -1e-3f);
    EXPECT_LE(highest, 10.0f + 1e-3f);
    EXPECT_NEAR(node->getPositionX(), 2, 1e-2); // 9.9 s: 0.4 s into a way back
    // The angle goes on growing over the rounds, to 3564 degrees, and is not folded back to 0 to
    // 360.
    EXPECT_NEAR(spinner->getRotation(), 9.9f * 360.0f, 0.1f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, TagsFindAndStopActions)
{
    Action* a = MoveBy::create(1, {10, 0});
    a->setTag(100);
    node->runAction(a);
    node->runAction(FadeOut::create(1));
    EXPECT_EQ(node->getActionByTag(100), a);
    EXPECT_EQ(node->getActionByTag(5), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    // Stopping by tag must leave the untagged fade alone. The frames below prove both: x stays at
    // 0 while the opacity runs down to 0.
    node->stopActionByTag(100);
    EXPECT_EQ(node->getActionByTag(100), nullptr);
    frames(4, 0.25f);
    EXPECT_EQ(node->getPositionX(), 0);
    EXPECT_EQ(node->getOpacity(), 0);
    node->runAction(MoveBy::create(1, {10, 0}));
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, ActionsStandStillWhilePausedOrOffStage)
{
    node->runAction(MoveBy::create(1, {100, 0}));
    frames(1, 0.25f);
    // The two frames drawn during the pause must be lost to the action and not caught up on
    // resume: it goes on from 25 to 50, not to 100.
    node->pause();
    frames(2, 0.25f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 25);
    node->resume();
    frames(1, 0.25f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50);

    // Not on stage yet: waits; added to the running scene: runs.
    RefPtr<Node> loose = Node::create();
    // The node has no parent yet, so the RefPtr is what keeps it alive over the next frames. Its
    // action is accepted but gets no time until the node is in the running scene.
    loose->runAction(MoveBy::create(1, {100, 0}));
    frames(2, 0.25f);
    EXPECT_EQ(loose->getPositionX(), 0);
    scene->addChild(loose.get());
    frames(2, 0.25f);
    EXPECT_FLOAT_EQ(loose->getPositionX(), 50);

    // The scene clock paused: nothing moves.
    Director::getInstance()->pause();
    frames(2, 0.25f);
    EXPECT_FLOAT_EQ(loose->getPositionX(), 50);
    Director::getInstance()->resume();
}

TEST_F(ActionsTest, ClonesRunIndependentlyAndReversesUndo)
{
    // The sequence itself is kept as a pattern and only clones are run, so the run on one node
    // cannot change the progress of the other.
    RefPtr<Sequence> hop = Sequence::create({MoveBy::create(0.5f, {10, 0}), JumpBy::create(0.5f, {0, 0}, 5, 1)});
    Node* other = Node::create();
    scene->addChild(other);
    node->runAction(hop->clone());
    frames(1, 0.25f);
    // Starts 0.25 s after the first clone. When that one has finished, this one is still in its
    // jump on the spot, so both show x = 10 but one action is left here.
    other->runAction(hop->clone());
    frames(3, 0.25f);
    EXPECT_EQ(node->getPositionX(), 10);
    EXPECT_FLOAT_EQ(other->getPositionX(), 10);
    EXPECT_EQ(other->getNumberOfRunningActions(), 1u);

    // A move and a scaling, each followed by its own reverse, run side by side for 1 s. The node
    // must be back at (10, 0), where the hop left it, and at scale 1.
    node->runAction(Sequence::create({MoveBy::create(0.5f, {30, 40}), MoveBy::create(0.5f, {30, 40})->reverse()}));
    node->runAction(Sequence::create({ScaleBy::create(0.5f, 4), ScaleBy::create(0.5f, 4)->reverse()}));
    frames(4, 0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(10, 0));
    EXPECT_FLOAT_EQ(node->getScale(), 1);
}

TEST_F(ActionsTest, MovesOnOneNodeAddUp)
{
    // An endless bob under a one-off slide: both show.
    node->runAction(RepeatForever::create(Sequence::create({MoveBy::create(1, {0, 10}), MoveBy::create(1, {0, -10})})));
    node->runAction(MoveBy::create(2, {100, 0}));
    // After 1 s the slide is half-way and the bob at its top: (50, 10). This works only if a move
    // adds its share to where the node is; writing start plus progress would wipe out the other
    // move.
    frames(4, 0.25f);
    EXPECT_NEAR(node->getPositionX(), 50, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 10, 1e-3);
    frames(4, 0.25f);
    EXPECT_NEAR(node->getPositionX(), 100, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 0, 1e-3);
}

TEST_F(ActionsTest, InstantActionsAndRemoveSelf)
{
    // Made with new, so the test owns a reference and gives it back once the scene holds the node.
    // Otherwise RemoveSelf could not free it.
    auto* doomed = new Counted();
    scene->addChild(doomed);
    doomed->release();
    doomed->runAction(Sequence::create({Hide::create(), DelayTime::create(0.25f), Show::create(), Place::create({7, 8}),
                                        DelayTime::create(0.25f), RemoveSelf::create()}));
    EXPECT_EQ(Counted::alive, 1);
    // The first delay ends exactly with this frame, and the steps without length behind it, Show
    // and Place, must run in the same frame.
    frames(1, 0.25f);
    EXPECT_TRUE(doomed->isVisible());
    EXPECT_EQ(doomed->getPosition(), Vec2(7, 8));
    // RemoveSelf drops the last reference while the sequence that contains it is still being
    // stepped. The node must be gone after the frame, and the scene keeps only the fixture's node.
    frames(1, 0.25f);
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_EQ(scene->getChildrenCount(), 1u);

    // A call-back that stops everything on its node ends the sequence there.
    int after = 0;
    node->runAction(Sequence::create(
        {CallFunc::create([&](Node* n) { n->stopAllActions(); }), CallFunc::create([&] { ++after; })}));
    frames(2, 0.25f);
    EXPECT_EQ(after, 0);
}

// Counts its steps into a tally it does not own (it may be gone when the tally is read) and runs
// a deed on its first step; notes being freed while it steps.
struct Stepper : Action {
    // Raised when a Stepper is destroyed during its own step(), which would leave that step
    // writing into freed memory. It is static because the object is gone by the time the test
    // looks.
    static int freedWhileStepping;
    explicit Stepper(int* tally) : tally(tally) {}
    int* tally;
    std::function<void()> deed;
    bool stepping = false;
    ~Stepper() override { freedWhileStepping += stepping ? 1 : 0; }
    Stepper* clone() const override { return new Stepper(tally); }
    // Does not end by itself, so the number of steps depends only on when somebody stops it.
    bool isDone() const override { return false; }
    void step(float) override
    {
        stepping = true;
        // The step is counted before the deed runs, so the step that stops its own action still
        // counts as one. The old value 0 marks the first step, which keeps the deed from running
        // twice.
        if ((*tally)++ == 0 && deed) {
            deed();
        }
        stepping = false;
    }
};
int Stepper::freedWhileStepping = 0;

// One node runs [before, actor, after], another node runs [other]; only the manager holds the
// actions. The actor does something on its first step; two frames later every step count and
// survivor is what a caller would expect.
TEST_F(ActionsTest, AnActionMayStopItselfItsNodeOrOthersWhileItSteps)
{
    // These indices serve the actions, the tally and the expected steps alike. kAdded has a place
    // in the tally but none among the four actions, since that one is made by a deed during the
    // run.
    enum { kBefore, kActor, kAfter, kOther, kAdded };
    struct World {
        Counted* own;
        Counted* peer;
        Stepper* actions[4];
        int* tally;
    };
    struct Row {
        const char* name;
        bool peerFirst; // the other node got its action before the actor's node did
        std::function<void(World&)> deed;
        int steps[5]; // before, actor, after, other, added: after two frames
        int alive;    // Counted nodes left
    };
    const Row rows[] = {
        {"stops itself", false, [](World& w) { w.own->stopAction(w.actions[kActor]); }, {2, 1, 2, 2, 0}, 2},
        {"stops a later one", false, [](World& w) { w.own->stopAction(w.actions[kAfter]); }, {2, 2, 0, 2, 0}, 2},
        {"stops an earlier one", false, [](World& w) { w.own->stopAction(w.actions[kBefore]); }, {1, 2, 2, 2, 0}, 2},
        {"stops its node's actions", false, [](World& w) { w.own->stopAllActions(); }, {1, 1, 0, 2, 0}, 2},
        {"removes its node", false, [](World& w) { w.own->removeFromParent(); }, {1, 1, 0, 2, 0}, 1},
        {"pauses its node", false, [](World& w) { w.own->pause(); }, {1, 1, 0, 2, 0}, 2},
        {"removes a later node", false, [](World& w) { w.peer->removeFromParent(); }, {2, 2, 2, 0, 0}, 1},
        {"removes an earlier node", true, [](World& w) { w.peer->removeFromParent(); }, {2, 2, 2, 1, 0}, 1},
        {"stops another node's action",
         false,
         [](World& w) { w.peer->stopAction(w.actions[kOther]); },
         {2, 2, 2, 0, 0},
         2},
        {"starts one on its node",
         false,
         [](World& w) {
             auto* added = new Stepper(&w.tally[kAdded]);
             // Started in the middle of a frame, it has to wait for the next one: one step after
             // two frames, not two.
             w.own->runAction(added);
             added->release();
         },
         {2, 2, 2, 2, 1},
         2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Stepper::freedWhileStepping = 0;
        int tally[5] = {};
        World w{new Counted(), new Counted(), {}, tally};
        for (int i = 0; i < 4; ++i) {
            w.actions[i] = new Stepper(&tally[i]);
        }
        scene->addChild(w.own);
        scene->addChild(w.peer);
        w.own->release();
        w.peer->release();
        // The order in which nodes get their first action settles which node is stepped first, so
        // this turns the other node from a later one into an earlier one.
        if (row.peerFirst) {
            w.peer->runAction(w.actions[kOther]);
        }
        for (int i : {kBefore, kActor, kAfter}) {
            w.own->runAction(w.actions[i]);
        }
        if (!row.peerFirst) {
            w.peer->runAction(w.actions[kOther]);
        }
        // Holds references to row and w, which both live until the end of this round of the loop,
        // longer than the frames below.
        w.actions[kActor]->deed = [&] { row.deed(w); };
        // From here on a stopped action can be freed at once if the manager lets go of it, which
        // is the situation under test.
        for (Stepper* action : w.actions) {
            action->release(); // the manager holds them now
        }
        frames(2, 0.25f);
        EXPECT_EQ(std::vector<int>(tally, tally + 5), std::vector<int>(row.steps, row.steps + 5));
        EXPECT_EQ(Counted::alive, row.alive);
        EXPECT_EQ(Stepper::freedWhileStepping, 0);
        // This takes the fixture's node off the scene too, so the test does not use it any more.
        // The frame that follows gives the manager the chance to drop what it still holds, and
        // then no Counted node may be left.
        scene->removeAllChildren();
        frames(1, 0.25f);
        EXPECT_EQ(Counted::alive, 0);
    }
}

TEST_F(ActionsTest, AnimateStepsFramesAndCanRestoreTheFirst)
{
    std::vector<RefPtr<Texture2D>> textures;
    std::vector<RefPtr<SpriteFrame>> kept;
    std::vector<SpriteFrame*> frameList;
    // The kept vectors own the textures and frames, while frameList only borrows them. Each step
    // has its own texture, so comparing pointers tells which frame is shown.
    for (int i = 0; i < 3; ++i) {
        uint8_t px[4] = {static_cast<uint8_t>(i * 100), 0, 0, 255};
        textures.emplace_back(Texture2D::createWithPixels(px, 1, 1));
        kept.emplace_back(SpriteFrame::createWithTexture(textures.back().get(), Rect(0, 0, 1, 1)));
        frameList.push_back(kept.back().get());
    }
    RefPtr<Texture2D> original = Texture2D::createWithPixels(std::vector<uint8_t>{9, 9, 9, 255}.data(), 1, 1);
    Sprite* sprite = Sprite::createWithTexture(original.get());
    scene->addChild(sprite);

    Animation* animation = Animation::create(frameList, 0.1f, 2);
    Animate* animate = Animate::create(animation);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.6f);
    sprite->runAction(animate);
    std::vector<Texture2D*> shown;
    // Three frames of 0.1 s shown twice. The first look comes after 0.1 s, when the second frame
    // is already up, so the list begins with index 1 and index 0 first turns up at 0.3 s. The
    // seventh look lies past the end.
    for (int i = 0; i < 7; ++i) {
        frames(1, 0.1f);
        shown.push_back(sprite->getTexture());
    }
    std::vector<Texture2D*> expected = {textures[1].get(), textures[2].get(), textures[0].get(), textures[1].get(),
                                        textures[2].get(), textures[2].get(), textures[2].get()};
    EXPECT_EQ(shown, expected); // the last frame stays

    Animation* restoring = Animation::create(frameList, 0.1f);
    restoring->setRestoreOriginalFrame(true);
    // The sprite still shows the last frame of the first animation. The picture to restore is the
    // one it has when the next action starts, so it is set back before that.
    sprite->setTexture(original.get());
    sprite->runAction(Animate::create(restoring));
    frames(1, 0.1f);
    EXPECT_EQ(sprite->getTexture(), textures[1].get());
    frames(3, 0.1f);
    EXPECT_EQ(sprite->getTexture(), original.get());
}

TEST_F(ActionsTest, OrbitTurnSqueezesAndMirrorsTheNode)
{
    node->setContentSize({40, 20});
    node->setAnchorPoint({0.5f, 0.5f});
    node->runAction(OrbitCamera::create(1, 1, 0, 0, -720, 0, 0));
    // 1/16 s is exact in binary, so sixteen of these frames make up the full second without
    // rounding: 720 / 16 = 45 degrees a frame.
    frames(1, 0.0625f); // -45 degrees
    EXPECT_NEAR(node->getBoundingBox().size.width, 40 * std::cos(M_PI / 4), 1e-3);
    frames(1, 0.0625f); // -90: edge on
    EXPECT_NEAR(node->getBoundingBox().size.width, 0, 1e-3);
    frames(2, 0.0625f); // -180: mirrored
    EXPECT_NEAR(node->getNodeToParentTransform().a, -1, 1e-5);
    frames(12, 0.0625f);
    // Compared exactly: after two full turns the node must be back at a scale of 1, with no trace
    // of the cosine's rounding. The box is 40 by 20 round the middle anchor, so it starts at (-20,
    // -10).
    EXPECT_EQ(node->getNodeToParentTransform().a, 1);
    EXPECT_EQ(node->getBoundingBox(), Rect(-20, -10, 40, 20));
}

} // namespace
} // namespace engine
