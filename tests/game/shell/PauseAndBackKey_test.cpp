// The pause hub's counting and the back key's dispatch to the newest screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/Scene/GameManager.h"
#include "Classes/Scene/KeypadDispatchCenter.h"
#include "Classes/Scene/NotificationNames.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/core/NotificationCenter.h"
#include "engine/input/KeypadDelegate.h"
#include "engine/scene/Node.h"

namespace {

using engine::LogRing;
using engine::NotificationCenter;

// Records the game-wide pause and resume posts in order.
class PauseRecorder {
public:
    PauseRecorder()
    {
        // The manager is created before anything is posted, since it is what turns the dialogs'
        // posts into the recorded ones.
        GameManager::getInstance();
        NotificationCenter::getInstance()->addObserver(this, NotificationNames::kPauseGame, [this] { seen += "P"; });
        NotificationCenter::getInstance()->addObserver(this, NotificationNames::kResumeGame, [this] { seen += "R"; });
    }
    // Both callbacks capture this object, so they must be removed before it goes. Otherwise the
    // next case's posts would write to a destroyed string.
    ~PauseRecorder() { NotificationCenter::getInstance()->removeAllObservers(this); }
    std::string seen;
};

struct PauseCase {
    const char* name;
    const char* posts;    // p = "Notify_Pause", r = "Notify_Resume", in order
    const char* expected; // P = "PauseGame", R = "ResumeGame"
};

// A pause is passed on each time, a resume just when pauses and resumes balance again. In "pprr"
// the balance runs 1, 2, 1, 0, giving P, P, nothing, R. In "rp" it runs -1, 0: the early resume
// posts nothing, and the late pause gives P and at once R. The two literals of the last row join
// into "prprrp".
constexpr PauseCase kPauseCases[] = {
    {"one dialog", "pr", "PR"},
    {"second opens before the first is answered", "pprr", "PPR"},
    {"three nested", "ppprrr", "PPPR"},
    {"one after the other", "prpr", "PRPR"},
    {"answered before its pause", "rp", "PR"},
    {"quick answer while another dialog waits", "prrp", "PRPR"},
    {"quick answer inside a paused game",
     "prpr"
     "rp",
     "PRPRPR"},
};

TEST(GameManager, EveryPauseGameIsFollowedByOneResumeGameOnceTheLastDialogIsAnswered)
{
    for (const PauseCase& c : kPauseCases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, so seen starts empty and the previous row's observers are gone.
        PauseRecorder recorder;
        // The manager is shared by all rows, so each must bring the count back to where it was, or
        // the next would start out of balance.
        int countBefore = GameManager::getInstance()->getPauseCount();
        // One character is one post, and anything other than 'p' counts as a resume. The result is
        // read right after the loop, so it relies on observers running inside post.
        for (const char* post = c.posts; *post != '\0'; ++post) {
            NotificationCenter::getInstance()->post(*post == 'p' ? NotificationNames::kNotifyPause
                                                                 : NotificationNames::kNotifyResume);
        }
        EXPECT_EQ(recorder.seen, c.expected);
        EXPECT_EQ(GameManager::getInstance()->getPauseCount(), countBefore);
    }
}

TEST(GameManager, LogsTheCountOnEveryPauseAndResume)
{
    GameManager::getInstance();
    // Log lines from earlier tests may hold the same text, so the searches start from this mark.
    size_t mark = LogRing::mark();
    NotificationCenter::getInstance()->post(NotificationNames::kNotifyPause);
    NotificationCenter::getInstance()->post(NotificationNames::kNotifyPause);
    NotificationCenter::getInstance()->post(NotificationNames::kNotifyResume);
    NotificationCenter::getInstance()->post(NotificationNames::kNotifyResume);
    // The logged number is the count after the change: 1 and 2 on the way up, then 1 and 0 on the
    // way down. The match is on exact text, and the spaces around the arrow differ between the
    // pause and resume lines.
    EXPECT_TRUE(LogRing::containsSince(mark, "onPauseGameNotify ===>  1"));
    EXPECT_TRUE(LogRing::containsSince(mark, "onPauseGameNotify ===>  2"));
    EXPECT_TRUE(LogRing::containsSince(mark, "onResumeGameNotify  ===> 1"));
    EXPECT_TRUE(LogRing::containsSince(mark, "onResumeGameNotify  ===> 0"));
}

TEST(GameManager, DialogShowingFlag)
{
    // The flag lives in the shared manager, so the test expects it unset and leaves it unset.
    GameManager* manager = GameManager::getInstance();
    EXPECT_FALSE(manager->getDialogIsShowing());
    manager->setDialogShowing(true);
    EXPECT_TRUE(manager->getDialogIsShowing());
    manager->setDialogShowing(false);
    EXPECT_FALSE(manager->getDialogIsShowing());
}

// A screen layer that wants the back key.
class BackReceiver : public engine::Node, public engine::KeypadDelegate {
public:
    // The vector is borrowed and has to outlive the receiver. The node comes back autoreleased, so
    // a caller that wants to keep it must take its own reference, as the test does with RefPtr.
    static BackReceiver* create(std::vector<std::string>* calls, const char* name)
    {
        auto* receiver = engine::createAutoreleased<BackReceiver>();
        receiver->m_calls = calls;
        receiver->m_label = name;
        return receiver;
    }
    void keyBackClicked() override { m_calls->push_back(m_label); }

private:
    std::vector<std::string>* m_calls = nullptr;
    std::string m_label;
};

TEST(KeypadDispatchCenter, OnlyTheNewestReceiverGetsTheKeyAndSkippedEntriesAreLogged)
{
    KeypadDispatchCenter* center = KeypadDispatchCenter::getInstance();
    std::vector<std::string> calls;
    engine::RefPtr<BackReceiver> older(BackReceiver::create(&calls, "older"));
    engine::RefPtr<BackReceiver> newer(BackReceiver::create(&calls, "newer"));
    // A bare node does not implement KeypadDelegate, so the center can list it but has no key
    // handler to call on it.
    engine::RefPtr<engine::Node> plain(engine::Node::create());

    size_t mark = LogRing::mark();
    center->keyBackClicked(); // empty list: ignored
    EXPECT_TRUE(calls.empty());

    center->addDelegate(older.get());
    center->addDelegate(newer.get());
    center->addDelegate(plain.get());
    center->addDelegate(nullptr);
    // The search runs from the newest entry back: null and the plain node are skipped with one log
    // line each, and newer takes the key, so older is never reached. The mark was set before the
    // press on the empty list, so the count of two also shows that press logged no such line.
    center->keyBackClicked();
    EXPECT_EQ(calls, std::vector<std::string>{"newer"});
    EXPECT_EQ(LogRing::countSince(mark, "==== Delegate is null ===="), 2u);

    center->removeDelegate(newer.get());
    center->keyBackClicked();
    // The whole history is compared, so this also proves that newer got no second call. The extra
    // parentheses keep the macro from splitting the list at its comma.
    EXPECT_EQ(calls, (std::vector<std::string>{"newer", "older"}));

    center->removeDelegate(older.get());
    // A fresh mark is needed because the earlier presses logged the same line.
    mark = LogRing::mark();
    center->keyBackClicked(); // only entries that do not want the key
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(LogRing::countSince(mark, "==== Delegate is null ===="), 2u);

    center->removeDelegate(plain.get());
    // Null was stored as a real entry and needs its own removal. The center is shared, so the list
    // must end empty for the tests that follow.
    center->removeDelegate(nullptr);
    EXPECT_TRUE(center->getDelegates().empty());
}

TEST(KeypadDispatchCenter, HoldsAReferenceWhileRegistered)
{
    KeypadDispatchCenter* center = KeypadDispatchCenter::getInstance();
    // A node made with new starts with one reference, which belongs to this test and is given up
    // by the release at the end.
    engine::Node* node = new engine::Node();
    center->addDelegate(node);
    EXPECT_EQ(node->getReferenceCount(), 2u);
    center->addDelegate(node); // a screen that entered twice is listed twice
    center->removeDelegate(node);
    // Two entries were added and one removed, and the node is still held. A removal takes out a
    // single entry, so a screen must leave as often as it entered.
    EXPECT_EQ(node->getReferenceCount(), 2u);
    center->removeDelegate(node);
    EXPECT_EQ(node->getReferenceCount(), 1u);
    node->release();
    EXPECT_TRUE(center->getDelegates().empty());
}

} // namespace
