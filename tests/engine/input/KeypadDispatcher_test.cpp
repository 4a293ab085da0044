/*
 * Checks that the keypad dispatcher sends the back and menu keys to a single current receiver, and
 * that setting another one replaces it. Receivers write their calls to a shared list, and an
 * optional hook lets a test act while the key is being handled. Reference-counted receivers are
 * also checked for how long the dispatcher keeps them alive.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/input/KeypadDispatcher.h"

namespace {

using engine::KeypadDispatcher;

struct Receiver : engine::KeypadDelegate {
    Receiver(std::string n, std::vector<std::string>& c) : name(std::move(n)), calls(c) {}
    void keyBackClicked() override
    {
        calls.push_back(name + ".back");
        // The hook is optional, and calling an empty std::function would throw.
        if (onBack) {
            onBack();
        }
    }
    std::string name;
    std::vector<std::string>& calls;
    std::function<void()> onBack;
};

struct BackOnly : engine::KeypadDelegate {
    int backs = 0;
    void keyBackClicked() override { ++backs; }
};

// Both a counted object and a receiver, which lets the test see whether the dispatcher holds a
// reference. The live count shows when the last one is gone.
struct RefReceiver : engine::Ref, Receiver {
    static int alive;
    RefReceiver(std::string n, std::vector<std::string>& c) : Receiver(std::move(n), c) { ++alive; }
    ~RefReceiver() override { --alive; }
};
int RefReceiver::alive = 0;

class KeypadDispatcherTest : public ::testing::Test {
protected:
    // The dispatcher is process-wide, so a receiver left in place would carry over into the next
    // test, even one that lived on this test's stack.
    void TearDown() override { keypad->setDelegate(nullptr); }
    KeypadDispatcher* keypad = KeypadDispatcher::getInstance();
    std::vector<std::string> calls;
};

TEST_F(KeypadDispatcherTest, OnlyTheCurrentReceiverGetsTheKeys)
{
    Receiver first("first", calls), second("second", calls);
    keypad->setDelegate(&first);
    keypad->dispatchBackKey();
    keypad->setDelegate(&second);
    keypad->dispatchBackKey();
    keypad->dispatchMenuKey(); // the default menu key does nothing
    EXPECT_EQ(calls, (std::vector<std::string>{"first.back", "second.back"}));

    BackOnly backOnly; // the menu key's empty default is enough for a receiver of the back key
    keypad->setDelegate(&backOnly);
    keypad->dispatchMenuKey();
    keypad->dispatchBackKey();
    EXPECT_EQ(backOnly.backs, 1);

    // Marks the current end of the log, so that a message from an earlier test can't satisfy the
    // check below.
    const size_t mark = engine::LogRing::mark();
    keypad->setDelegate(nullptr);
    keypad->dispatchBackKey();
    EXPECT_TRUE(engine::LogRing::containsSince(mark, "back key with no receiver"));
    EXPECT_EQ(backOnly.backs, 1);
}

// Replacing the receiver drops the dispatcher's reference while the old receiver's method is still
// running, and the running hook is itself a member of that receiver. It must therefore live until
// the dispatch returns.
TEST_F(KeypadDispatcherTest, RefReceiverIsRetainedAndMayReplaceItselfWhileHandlingTheKey)
{
    auto* hub = new RefReceiver("hub", calls);
    Receiver next("next", calls);
    hub->onBack = [&] {
        keypad->setDelegate(&next);
        calls.push_back(RefReceiver::alive == 1 ? "hub still alive" : "hub gone");
    };
    keypad->setDelegate(hub);
    // One reference from new and one from the dispatcher. After the release below, the
    // dispatcher's is the only one left.
    EXPECT_EQ(hub->getReferenceCount(), 2u);
    hub->release();

    keypad->dispatchBackKey();
    // The hub is deleted by now, so its pointer must not be used; the next key goes to the
    // replacement.
    EXPECT_EQ(RefReceiver::alive, 0);
    keypad->dispatchBackKey();
    EXPECT_EQ(calls, (std::vector<std::string>{"hub.back", "hub still alive", "next.back"}));
}

} // namespace
