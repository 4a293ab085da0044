/*
 * Checks how the touch dispatcher offers a new touch to its handlers and sends the rest of that
 * touch to those that claimed it. Recorder handlers log each call as a short string, so a test
 * compares the whole sequence at once, and hooks let them change the registrations in the middle
 * of a dispatch. A touch starts with began, may move, and finishes with ended or cancelled; the
 * claims made at began decide who gets the later phases. Counted handlers and touches show how
 * long the dispatcher keeps objects alive.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"

namespace {

using engine::Touch;
using engine::TouchDispatcher;
using engine::Vec2;
using Calls = std::vector<std::string>;

// Writes "name.phase<id>" for every call; claims every touch unless told otherwise.
struct Recorder : engine::TouchDelegate {
    Recorder(std::string n, Calls& c) : name(std::move(n)), calls(c) {}

    bool touchBegan(Touch* t) override
    {
        note("began", t);
        // Logged before the hook runs, so a handler that declines or removes itself still shows
        // that it was asked.
        return onBegan ? onBegan(t) : true;
    }
    void touchMoved(Touch* t) override
    {
        note("moved", t);
        if (onMoved) {
            onMoved(t);
        }
    }
    void touchEnded(Touch* t) override { note("ended", t); }
    void touchCancelled(Touch* t) override { note("cancelled", t); }

    // Handler a asked about touch 1 gives "a.began1". Just the id is logged, so two touches with
    // the same id look alike.
    void note(const char* phase, Touch* t) { calls.push_back(name + "." + phase + std::to_string(t->getId())); }

    std::string name;
    Calls& calls;
    std::function<bool(Touch*)> onBegan;
    std::function<void(Touch*)> onMoved;
};

// A handler that is also a reference-counted object, as nodes are.
struct RefRecorder : engine::Ref, Recorder {
    static int alive;
    RefRecorder(std::string n, Calls& c) : Recorder(std::move(n), c) { ++alive; }
    ~RefRecorder() override { --alive; }
};
int RefRecorder::alive = 0;

// A touch with the fixed id 4 whose live count shows when the last holder has let go.
struct CountedTouch : Touch {
    static int alive;
    CountedTouch() : Touch(4, {}) { ++alive; }
    ~CountedTouch() override { --alive; }
};
int CountedTouch::alive = 0;

// Wraps the process-wide dispatcher with short calls for one touch each, and clears the
// registrations afterwards so that none reach the next test.
class TouchDispatcherTest : public ::testing::Test {
protected:
    void TearDown() override { dispatcher->removeAllDelegates(); }

    // The fixture holds each touch until the test is over, so the returned pointer stays valid
    // even after the touch has ended. Tests about a touch's lifetime therefore make their own.
    Touch* finger(int id, float x = 0.0f, float y = 0.0f)
    {
        fingers.emplace_back(new Touch(id, {x, y}));
        fingers.back()->release(); // the RefPtr keeps the only reference
        return fingers.back().get();
    }
    void began(Touch* t) { dispatcher->touchesBegan({t}); }
    void moved(Touch* t, Vec2 to = {})
    {
        // The position is updated before the dispatch, so handlers read the new location together
        // with the previous one.
        t->moveTo(to);
        dispatcher->touchesMoved({t});
    }
    void ended(Touch* t) { dispatcher->touchesEnded({t}); }

    TouchDispatcher* dispatcher = TouchDispatcher::getInstance();
    std::vector<engine::RefPtr<Touch>> fingers;
    Calls calls;
};

// The delta is measured from the previous position, not the start: (18, 22) - (15, 18) = (3, 4).
// Beginning again resets the start and the previous position, so the object can be reused without
// a leftover delta.
TEST(Touch, KeepsStartPreviousAndDelta)
{
    Touch t(7, {10.0f, 20.0f});
    t.moveTo({15.0f, 18.0f});
    t.moveTo({18.0f, 22.0f});
    EXPECT_EQ(t.getId(), 7);
    EXPECT_EQ(t.getStartLocation(), Vec2(10.0f, 20.0f));
    EXPECT_EQ(t.getPreviousLocation(), Vec2(15.0f, 18.0f));
    EXPECT_EQ(t.getLocation(), Vec2(18.0f, 22.0f));
    EXPECT_EQ(t.getDelta(), Vec2(3.0f, 4.0f));
    t.begin(8, {1.0f, 1.0f});
    EXPECT_EQ(t.getDelta(), Vec2(0.0f, 0.0f));
    EXPECT_EQ(t.getStartLocation(), Vec2(1.0f, 1.0f));
}

TEST_F(TouchDispatcherTest, AsksByPriorityLowerFirstAndEqualsInRegistrationOrder)
{
    Recorder a("a", calls), b("b", calls), c("c", calls), d("d", calls), e("e", calls);
    for (Recorder* r : {&a, &b, &c, &d, &e}) {
        // Each handler declines, so none swallows the touch and the log shows the complete order
        // of asking.
        r->onBegan = [](Touch*) { return false; };
    }
    dispatcher->addTargetedDelegate(&a, 10, true);
    dispatcher->addTargetedDelegate(&b, -128, true);
    dispatcher->addTargetedDelegate(&c, 10, true);
    dispatcher->addTargetedDelegate(&d, 0, true);
    dispatcher->addTargetedDelegate(&e, -128, true);
    dispatcher->addTargetedDelegate(&e, -500, true); // a second registration is ignored

    began(finger(1));
    // The priorities are -128 for b and e, 0 for d, and 10 for a and c. The ignored second
    // registration of e at -500 neither moves it to the front nor gets it called twice.
    EXPECT_EQ(calls, (Calls{"b.began1", "e.began1", "d.began1", "a.began1", "c.began1"}));

    // c jumps ahead of everything; a joins d's priority and, registered before d, stays ahead of it.
    calls.clear();
    dispatcher->setPriority(&c, -129);
    dispatcher->setPriority(&a, 0);
    began(finger(2));
    EXPECT_EQ(calls, (Calls{"c.began2", "b.began2", "e.began2", "a.began2", "d.began2"}));
    EXPECT_EQ(dispatcher->getDelegateCount(), 5u);
}

// Swallowing takes effect just when the handler also claims. A handler that isn't asked, or that
// declines, gets none of the later phases.
TEST_F(TouchDispatcherTest, ClaimingAndSwallowingDecideWhoSeesTheTouch)
{
    struct Row {
        const char* what;
        bool firstClaims;
        bool firstSwallows;
        Calls expected;
    };
    const Row rows[] = {
        {"swallowing claimer hides it", true, true, {"first.began1", "first.moved1", "first.ended1"}},
        {"non-swallowing claimer shares it",
         true,
         false,
         {"first.began1", "second.began1", "first.moved1", "second.moved1", "first.ended1", "second.ended1"}},
        {"a declined touch goes on even past a swallower",
         false,
         true,
         {"first.began1", "second.began1", "second.moved1", "second.ended1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        calls.clear();
        Recorder first("first", calls), second("second", calls);
        first.onBegan = [&](Touch*) { return row.firstClaims; };
        dispatcher->addTargetedDelegate(&first, -128, row.firstSwallows);
        dispatcher->addTargetedDelegate(&second, 0, true);
        Touch* t = finger(1);
        began(t);
        moved(t);
        // Read between the move and the end, as the end removes the claims.
        EXPECT_EQ(dispatcher->isTouchClaimedBy(&first, t), row.firstClaims);
        ended(t);
        EXPECT_EQ(calls, row.expected);
        EXPECT_FALSE(dispatcher->isTouchClaimedBy(&first, t));
        EXPECT_FALSE(dispatcher->isTouchClaimedBy(&second, t));
        // The recorders live for one pass of the loop, so they must be unregistered before they go
        // out of scope.
        dispatcher->removeAllDelegates();
    }
}

// Handler b was asked but declined, so it isn't told of the cancel either. The cancel ends the
// claim just as a normal end does.
TEST_F(TouchDispatcherTest, CancelledTouchArrivesAsCancelledOnlyToItsClaimers)
{
    Recorder a("a", calls), b("b", calls);
    b.onBegan = [](Touch*) { return false; };
    dispatcher->addTargetedDelegate(&a, 0, false);
    dispatcher->addTargetedDelegate(&b, 1, false);
    Touch* t = finger(3);
    began(t);
    dispatcher->touchesCancelled({t});
    moved(t); // after its end a touch reaches nobody
    EXPECT_EQ(calls, (Calls{"a.began3", "b.began3", "a.cancelled3"}));
}

// A handler may give up its claim from inside a move. It gets that second move but not the third
// or the end, while the other claimer gets all of them.
TEST_F(TouchDispatcherTest, ClaimWithdrawnMidDragSendsTheRestToNobodyForThatHandler)
{
    Recorder tool("tool", calls), strip("strip", calls);
    int moves = 0;
    tool.onMoved = [&](Touch* t) {
        if (++moves == 2) {
            EXPECT_TRUE(dispatcher->isTouchClaimedBy(&tool, t));
            EXPECT_TRUE(dispatcher->releaseClaimedTouch(&tool, t));
        }
    };
    dispatcher->addTargetedDelegate(&tool, 0, false);
    dispatcher->addTargetedDelegate(&strip, 5, true);
    Touch* t = finger(1);
    began(t);
    moved(t, {1, 0});
    moved(t, {2, 0});
    moved(t, {3, 0});
    EXPECT_FALSE(dispatcher->isTouchClaimedBy(&tool, t));
    // The claim is already gone, so a second release has nothing to do and reports false.
    EXPECT_FALSE(dispatcher->releaseClaimedTouch(&tool, t));
    ended(t);
    EXPECT_EQ(calls, (Calls{"tool.began1", "strip.began1", "tool.moved1", "strip.moved1", "tool.moved1", "strip.moved1",
                            "strip.moved1", "strip.ended1"}));

    // The next drag is claimed again as usual.
    calls.clear();
    // A new touch object with the same id: giving up the earlier claim must not bar the tool from
    // later touches.
    Touch* next = finger(1);
    began(next);
    EXPECT_TRUE(dispatcher->isTouchClaimedBy(&tool, next));
    ended(next);
}

// Removal counts at once, even for a handler whose turn is still to come in the same dispatch, and
// a handler that returns true after removing itself holds no claim.
TEST_F(TouchDispatcherTest, HandlersRemovedDuringDispatchGetNoFurtherCalls)
{
    Recorder self("self", calls), killer("killer", calls), victim("victim", calls), last("last", calls);
    // self claims without swallowing and removes itself at once; killer drops victim on the move
    // and registers it again: a new registration holds none of the old claims.
    self.onBegan = [&](Touch*) {
        dispatcher->removeDelegate(&self);
        return true;
    };
    killer.onMoved = [&](Touch* t) {
        dispatcher->removeDelegate(&victim);
        // Same handler and same priority as before, yet it gets neither this move nor the end,
        // because it claimed nothing since it was registered again.
        dispatcher->addTargetedDelegate(&victim, 1, false);
        EXPECT_FALSE(dispatcher->isTouchClaimedBy(&victim, t));
    };
    dispatcher->addTargetedDelegate(&self, -10, false);
    dispatcher->addTargetedDelegate(&killer, 0, false);
    dispatcher->addTargetedDelegate(&victim, 1, false);
    dispatcher->addTargetedDelegate(&last, 2, false);

    Touch* t = finger(1);
    began(t);
    EXPECT_FALSE(dispatcher->isRegistered(&self));
    EXPECT_FALSE(dispatcher->isTouchClaimedBy(&self, t));
    moved(t);
    ended(t);
    EXPECT_EQ(calls, (Calls{"self.began1", "killer.began1", "victim.began1", "last.began1", "killer.moved1",
                            "last.moved1", "killer.ended1", "last.ended1"}));

    // Removed before its turn in the began: the victim of an earlier handler is never asked.
    calls.clear();
    killer.onMoved = nullptr;
    killer.onBegan = [&](Touch*) {
        dispatcher->removeDelegate(&victim);
        return false;
    };
    // The killer declines here, so nothing but its removal of the victim keeps the victim from
    // being asked.
    began(finger(2));
    EXPECT_EQ(calls, (Calls{"killer.began2", "last.began2"}));
}

TEST_F(TouchDispatcherTest, RefHandlersAreRetainedWhileRegisteredAndOutliveTheirOwnRemoval)
{
    // Starts at -1, so the check further down also fails if the handler was never called.
    int aliveAfterRemoval = -1;
    auto* node = new RefRecorder("node", calls);
    node->onBegan = [&](Touch*) {
        // The dispatcher's reference is the last one at this point, and the running lambda is a
        // member of the node, so deleting the node here would destroy the code's own captures.
        dispatcher->removeDelegate(node);
        aliveAfterRemoval = RefRecorder::alive; // the handler is still running here
        return true;
    };
    // A registration adds one reference, on top of the one from new.
    dispatcher->addTargetedDelegate(node, 0, true);
    EXPECT_EQ(node->getReferenceCount(), 2u);
    node->release(); // the dispatcher now holds the only reference
    ASSERT_EQ(RefRecorder::alive, 1);

    began(finger(1));
    EXPECT_EQ(aliveAfterRemoval, 1);
    EXPECT_EQ(RefRecorder::alive, 0); // released once the dispatch was over

    auto* kept = new RefRecorder("kept", calls);
    dispatcher->addTargetedDelegate(kept, 0, true);
    dispatcher->removeAllDelegates();
    // Clearing all handlers gives back the dispatcher's reference, which leaves the test's own.
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(RefRecorder::alive, 0);
}

// A claim holds a reference to its touch. When the claim goes during a move, the touch must still
// last until the dispatch is over, as the handler goes on using it.
TEST_F(TouchDispatcherTest, ClaimedTouchIsKeptAliveUntilItsEndEvenWhenItsClaimerLeaves)
{
    Recorder tool("tool", calls);
    int aliveAfterLeaving = -1;
    tool.onMoved = [&](Touch* t) {
        dispatcher->removeDelegate(&tool); // its claim goes, and with it the dispatcher's hold
        aliveAfterLeaving = CountedTouch::alive;
        EXPECT_EQ(t->getId(), 4); // still a live touch here
    };
    dispatcher->addTargetedDelegate(&tool, 0, true);
    // Made without the fixture's helper, which would hold a reference of its own and hide the
    // effect.
    auto* touch = new CountedTouch();
    began(touch);
    touch->release(); // the host lets go: the claim alone keeps the touch
    // Fatal on failure, because the line below passes the raw pointer on.
    ASSERT_EQ(CountedTouch::alive, 1);
    dispatcher->touchesMoved({touch});
    EXPECT_EQ(aliveAfterLeaving, 1);
    EXPECT_EQ(CountedTouch::alive, 0); // nobody holds it after the dispatch
}

// The first finger is offered just to the handlers registered when its dispatch began. For the
// second, the new handler at -100 comes first and swallows the touch, so the adder isn't asked
// again.
TEST_F(TouchDispatcherTest, HandlerAddedDuringDispatchWaitsForTheNextTouch)
{
    Recorder adder("adder", calls), late("late", calls);
    adder.onBegan = [&](Touch*) {
        dispatcher->addTargetedDelegate(&late, -100, true); // ahead of the adder
        return false;
    };
    dispatcher->addTargetedDelegate(&adder, 0, true);
    // Two fingers in one event: each is dispatched on its own, so the second already meets late.
    Touch* one = finger(1);
    Touch* two = finger(2);
    dispatcher->touchesBegan({one, two});
    // No call follows: the adder declined this finger and the late handler was never offered it.
    moved(one);
    EXPECT_EQ(calls, (Calls{"adder.began1", "late.began2"}));
    EXPECT_TRUE(dispatcher->isTouchClaimedBy(&late, two));
    dispatcher->touchesEnded({one, two});
}

// The running dispatch keeps the order 0, 10, 20 it started with, so moving a behind the others
// neither skips nor repeats a call. The next touch uses the new priorities: c at -100, b at 10, a
// at 50.
TEST_F(TouchDispatcherTest, PriorityChangedDuringDispatchAppliesFromTheNextTouch)
{
    Recorder a("a", calls), b("b", calls), c("c", calls);
    a.onBegan = [&](Touch*) {
        dispatcher->setPriority(&c, -100); // ahead of a, which is running now
        dispatcher->setPriority(&a, 50);   // behind everyone
        return false;
    };
    b.onBegan = [](Touch*) { return false; };
    dispatcher->addTargetedDelegate(&a, 0, true);
    dispatcher->addTargetedDelegate(&b, 10, true);
    dispatcher->addTargetedDelegate(&c, 20, true);
    began(finger(1));
    EXPECT_EQ(calls, (Calls{"a.began1", "b.began1", "c.began1"}));
    // Handler c claimed this touch by default, so it is ended here before the hooks change for the
    // second one.
    ended(fingers.back().get());

    calls.clear();
    a.onBegan = nullptr;
    c.onBegan = [](Touch*) { return false; };
    began(finger(2));
    EXPECT_EQ(calls, (Calls{"c.began2", "b.began2", "a.began2"}));
    ended(fingers.back().get());
}

// Each finger has its own claims. Finger 1 at x 100 is claimed and swallowed by left; finger 2 at
// x 900 is declined there and goes on to right. Both then move in one event, yet each reaches just
// its own claimer.
TEST_F(TouchDispatcherTest, EveryFingerOfAMultiTouchEventIsDispatchedOnItsOwn)
{
    Recorder left("left", calls), right("right", calls);
    left.onBegan = [](Touch* t) { return t->getLocation().x < 500.0f; };
    dispatcher->addTargetedDelegate(&left, 0, true);
    dispatcher->addTargetedDelegate(&right, 1, true);
    Touch* a = finger(1, 100, 100);
    Touch* b = finger(2, 900, 100);
    dispatcher->touchesBegan({a, b});
    a->moveTo({120, 100});
    b->moveTo({880, 100});
    dispatcher->touchesMoved({a, b});
    // Ending one finger leaves the other's claim in place, so left still gets the last move and
    // the end.
    ended(b);
    moved(a, {140, 100});
    ended(a);
    EXPECT_EQ(calls, (Calls{"left.began1", "left.began2", "right.began2", "left.moved1", "right.moved2", "right.ended2",
                            "left.moved1", "left.ended1"}));
}

// A began with an id that is still claimed first cancels the old touch for its claimers and then
// offers the new one, so a handler doesn't see two beginnings in a row without an end.
TEST_F(TouchDispatcherTest, TouchWhoseEndNeverCameIsCancelledByTheNextWithItsId)
{
    Recorder a("a", calls);
    dispatcher->addTargetedDelegate(&a, 0, true);
    Touch* lost = finger(1);
    began(lost); // the host never delivers its end
    Touch* next = finger(1);
    began(next);
    moved(next);
    ended(next);
    EXPECT_EQ(calls, (Calls{"a.began1", "a.cancelled1", "a.began1", "a.moved1", "a.ended1"}));
}

} // namespace
