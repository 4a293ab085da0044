/*
 * Exercises the node tree through the Director: child order, lifecycle calls, actions and timers,
 * transforms, cascading colour, class names and ownership. The fixture's scene is already running
 * when a test begins, so a node added to it enters at once, and simulated time moves on when a
 * frame is drawn. Where a node has to survive off stage while frames run, the test holds it in a
 * RefPtr.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/IntervalActions.h"
#include "engine/core/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/EngineTestSupport.h"

namespace engine {
namespace {

// Writes every lifecycle call into a shared journal.
class Recorder : public Node {
public:
    // The journal is borrowed and must outlive the recorder's last lifecycle call, since onExit()
    // writes to it too.
    Recorder(std::string name, std::vector<std::string>* journal) : m_label(std::move(name)), m_journal(journal) {}
    void onEnter() override
    {
        // The base call goes first because it passes the event on to the children, so their
        // entries land in the journal ahead of the parent's.
        Node::onEnter();
        m_journal->push_back(m_label + " enter");
    }
    void onEnterTransitionDidFinish() override
    {
        Node::onEnterTransitionDidFinish();
        m_journal->push_back(m_label + " finished");
    }
    void onExitTransitionDidStart() override
    {
        Node::onExitTransitionDidStart();
        m_journal->push_back(m_label + " exit starts");
    }
    void onExit() override
    {
        Node::onExit();
        m_journal->push_back(m_label + " exit");
    }

private:
    std::string m_label;
    std::vector<std::string>* m_journal;
};

Recorder* recorder(const std::string& name, std::vector<std::string>* journal)
{
    // The new object starts with one reference, which autorelease() hands to the pool. The caller
    // owns nothing, and a parent keeps the node by retaining it.
    auto* r = new Recorder(name, journal);
    r->autorelease();
    return r;
}

class NodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The Director is one shared instance, so what an earlier test left in it is cleared
        // before the sizes are set.
        test::resetDirector();
        Director::getInstance()->setFrameSize(1024, 768);
        Director::getInstance()->setDesignResolutionSize(1024, 768);
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override { test::resetDirector(); }
    // Advances simulated time by count * dt. A dt of 0.25 is exact in binary, so two such frames
    // add up to exactly 0.5 and a timer set for 0.5 is due on the second one, with no rounding to
    // push it to a third.
    void frames(int count, float dt)
    {
        for (int i = 0; i < count; ++i) {
            Director::getInstance()->drawFrame(dt);
        }
    }
    Scene* scene = nullptr;
};

// Reads the tags in the order getChildren() holds them. No frame is drawn first, so the list shows
// whether the order is already up to date right after a change.
std::vector<int> tagsOf(const Node* n)
{
    std::vector<int> tags;
    for (const Node* c : n->getChildren()) {
        tags.push_back(c->getTag());
    }
    return tags;
}

TEST_F(NodeTest, ChildrenAreOrderedByZThenArrival)
{
    Node* parent = Node::create();
    // The arguments are the child, its z and its tag. Sorting by z gives 11 (-1), 13 (0), then 10
    // and 12, which share z = 1 and keep the order they were added in.
    parent->addChild(Node::create(), 1, 10);
    parent->addChild(Node::create(), -1, 11);
    parent->addChild(Node::create(), 1, 12);
    parent->addChild(Node::create(), 0, 13);
    EXPECT_EQ(tagsOf(parent), std::vector<int>({11, 13, 10, 12}));
    // Asking for the z it already has still counts as a new arrival.
    parent->reorderChild(parent->getChildByTag(10), 1); // last among the ones at 1
    EXPECT_EQ(tagsOf(parent), std::vector<int>({11, 13, 12, 10}));
    parent->getChildByTag(11)->setLocalZOrder(5);
    EXPECT_EQ(tagsOf(parent), std::vector<int>({13, 12, 10, 11}));
    EXPECT_EQ(parent->getChildByTag(99), nullptr);
    parent->removeChildByTag(12);
    EXPECT_EQ(tagsOf(parent), std::vector<int>({13, 10, 11}));
    // A child that has a parent is not taken by another.
    Node* other = Node::create();
    other->addChild(parent->getChildByTag(13));
    EXPECT_EQ(other->getChildrenCount(), 0u);
}

TEST_F(NodeTest, ChildAddedToARunningNodeEntersAndFinishesAtOnce)
{
    std::vector<std::string> journal;
    Recorder* parent = recorder("parent", &journal);
    Recorder* child = recorder("child", &journal);
    parent->addChild(child);
    // The parent is not on stage yet, so adding a child to it makes no lifecycle call. Both enter
    // later, when the parent joins the running scene.
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(child->isRunning());

    scene->addChild(parent);
    // The subtree is walked twice: both nodes have entered before either is told that the
    // transition has finished.
    EXPECT_EQ(journal, std::vector<std::string>({"child enter", "parent enter", "child finished", "parent finished"}));
    EXPECT_TRUE(child->isRunning());

    journal.clear();
    Recorder* late = recorder("late", &journal);
    parent->addChild(late);
    EXPECT_EQ(journal, std::vector<std::string>({"late enter", "late finished"}));

    journal.clear();
    // Removing the parent here makes the exit calls happen while the journal, a local of this
    // test, still exists.
    parent->removeFromParent();
    EXPECT_EQ(journal, std::vector<std::string>({"child exit starts", "late exit starts", "parent exit starts",
                                                 "child exit", "late exit", "parent exit"}));
    EXPECT_FALSE(late->isRunning());
}

TEST_F(NodeTest, RemovalWithCleanupStopsActionsAndTimers)
{
    RefPtr<Node> kept = Node::create();
    RefPtr<Node> cleaned = Node::create();
    int ticks = 0;
    // Both nodes get the same action and timer, so the cleanup flag is the only difference between
    // them. They share one counter, and a frame with both on stage adds 2.
    for (Node* n : {kept.get(), cleaned.get()}) {
        scene->addChild(n);
        n->runAction(MoveBy::create(1, {100, 0}));
        n->schedule([&](float) { ++ticks; }, "tick", 0.25f);
    }
    frames(1, 0.25f);
    EXPECT_EQ(ticks, 2);
    // Without cleanup the action and the timer stay with the node and wait; with cleanup they are
    // dropped. The RefPtrs keep both nodes alive once the scene lets go of them.
    kept->removeFromParent(false);
    cleaned->removeFromParent(true);
    EXPECT_EQ(kept->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(cleaned->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(cleaned->isScheduled("tick"));
    frames(2, 0.25f); // off stage: nothing runs
    EXPECT_EQ(ticks, 2);
    EXPECT_FLOAT_EQ(kept->getPositionX(), 25);
    scene->addChild(kept.get()); // back on stage: carries on
    frames(1, 0.25f);
    // Only the kept node ticks, 2 + 1 = 3, and its move goes from 25 to 50: the half second off
    // stage was not counted.
    EXPECT_EQ(ticks, 3);
    EXPECT_FLOAT_EQ(kept->getPositionX(), 50);
}

TEST_F(NodeTest, TimersRunOnlyOnStageAndPauseWithTheNode)
{
    struct Ticker : Node {
        // Sum of the dt values received, which shows how much time reached update() and not merely
        // that it ran.
        float total = 0;
        void update(float dt) override { total += dt; }
    };
    RefPtr<Ticker> ticker = new Ticker();
    // The RefPtr took a reference of its own, so the one from new is given back; otherwise the
    // node would outlive its last owner.
    ticker->release();
    int once = 0;
    ticker->scheduleOnce([&](float) { ++once; }, 0.5f, "once");
    ticker->scheduleUpdate();
    // A whole second passes off stage, yet none of it counts toward the 0.5 s delay, which starts
    // to run once the node is in the scene.
    frames(4, 0.25f);
    EXPECT_EQ(once, 0);
    EXPECT_EQ(ticker->total, 0);

    scene->addChild(ticker.get());
    frames(2, 0.25f);
    EXPECT_EQ(once, 1);
    EXPECT_FLOAT_EQ(ticker->total, 0.5f);
    ticker->pause();
    frames(2, 0.25f);
    EXPECT_FLOAT_EQ(ticker->total, 0.5f);
    ticker->resume();
    frames(2, 0.25f);
    EXPECT_FLOAT_EQ(ticker->total, 1.0f);
    EXPECT_EQ(once, 1);
    ticker->unscheduleUpdate();
    frames(1, 0.25f);
    EXPECT_FLOAT_EQ(ticker->total, 1.0f);

    // Unscheduling by key, and everything at once.
    int a = 0, b = 0;
    ticker->schedule([&](float) { ++a; }, "a", 0.25f);
    ticker->schedule([&](float) { ++b; }, "b", 0.25f);
    frames(1, 0.25f);
    ticker->unschedule("a");
    frames(1, 0.25f);
    ticker->unscheduleAllCallbacks();
    frames(1, 0.25f);
    // a ticks in the first frame only, while b ticks in the first two, until everything is
    // unscheduled.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}

TEST_F(NodeTest, TransformsConvertBothWays)
{
    Node* parent = Node::create();
    parent->setContentSize({200, 100});
    parent->setAnchorPoint({0.5f, 0.5f});
    parent->setPosition(500, 400);
    parent->setRotation(90); // clockwise
    parent->setScale(2);
    scene->addChild(parent);
    Node* child = Node::create();
    child->setContentSize({10, 10});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(150, 50); // 50 right of the parent's centre
    parent->addChild(child);

    // 50 points right, scaled by 2 and turned clockwise: 100 points below the parent's position.
    Vec2 world = child->convertToWorldSpaceAR(Vec2::zero());
    // The tolerance is needed because a quarter turn goes through sine and cosine, which are not
    // exact in floating point.
    EXPECT_NEAR(world.x, 500, 1e-3);
    EXPECT_NEAR(world.y, 300, 1e-3);
    Vec2 back = parent->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 150, 1e-3);
    EXPECT_NEAR(back.y, 50, 1e-3);
    EXPECT_TRUE(child->convertToNodeSpaceAR(world).fuzzyEquals(Vec2::zero(), 1e-3f));

    Rect box = parent->getBoundingBox(); // 200 x 100 doubled and turned: 200 wide, 400 high
    EXPECT_NEAR(box.size.width, 200, 1e-3);
    EXPECT_NEAR(box.size.height, 400, 1e-3);
    EXPECT_NEAR(box.getMidX(), 500, 1e-3);

    // Layers are placed by their lower-left corner whatever their anchor.
    Layer* layer = Layer::create();
    layer->setPosition(10, 20);
    // No size was set: the layer, like the scene, has the 1024 x 768 design size given in SetUp().
    EXPECT_EQ(layer->getBoundingBox(), Rect(10, 20, 1024, 768));
    EXPECT_EQ(scene->getBoundingBox(), Rect(0, 0, 1024, 768));
}

TEST_F(NodeTest, DisplayedColourAndOpacityCascadeOnlyWhenAsked)
{
    Node* parent = Node::create();
    parent->setOpacity(128);
    parent->setColor({255, 0, 128});
    Node* child = Node::create();
    child->setOpacity(128);
    parent->addChild(child);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedColor(), Color3B::white());
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    // 128 * 128 / 255 is about 64.25, kept as 64. Turning cascading on also updates a child that
    // was added earlier.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    // The extra parentheses stop the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{255, 0, 128}));
}

namespace screens {
// Gives the class name a further namespace to strip, inside engine and the unnamed one.
class GameSelectLayer : public Layer {};
} // namespace screens

TEST_F(NodeTest, ClassNameIsTheDynamicTypeWithoutNamespaces)
{
    RefPtr<Layer> layer = new screens::GameSelectLayer();
    layer->release();
    EXPECT_EQ(layer->getClassName(), "GameSelectLayer");
    EXPECT_EQ(Scene::create()->getClassName(), "Scene");
    EXPECT_EQ(LayerColor::create(Color4B{})->getClassName(), "LayerColor");
}

TEST_F(NodeTest, UserObjectIsRetainedAndChildrenDieWithTheirParent)
{
    struct Counted : Node {
        // Borrowed counter, declared outside the test's inner block so that it still exists when
        // the destructors run.
        int* alive;
        explicit Counted(int* a) : alive(a) { ++*alive; }
        ~Counted() override { --*alive; }
    };
    int alive = 0;
    {
        RefPtr<Node> parent = Node::create();
        auto* child = new Counted(&alive);
        parent->addChild(child);
        // addChild() holds a reference, so giving back the one from new leaves the node in the
        // parent's keeping. The user object is handed over in the same way.
        child->release();
        auto* payload = new Counted(&alive);
        parent->setUserObject(payload);
        payload->release();
        // This ten-second action is still unfinished when the parent goes, and it must not keep
        // the child alive.
        child->runAction(MoveBy::create(10, {1, 1}));
        EXPECT_EQ(alive, 2);
    }
    Director::getInstance()->drawFrame(0.1f);
    EXPECT_EQ(alive, 0);
}

} // namespace
} // namespace engine
