#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/NotificationCenter.h"

namespace {

using engine::NotificationCenter;

// Each test uses its own names and targets and cleans them up, as the centre is process-wide.
class NotificationCenterTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const int& target : targets) {
            center->removeAllObservers(&target);
        }
    }

    NotificationCenter* center = NotificationCenter::getInstance();
    int targets[4] = {};
    std::vector<std::string> calls;
};

TEST_F(NotificationCenterTest, DeliversByNameInRegistrationOrder)
{
    center->addObserver(&targets[0], "Pause", [&] { calls.push_back("a:Pause"); });
    center->addObserver(&targets[1], "Resume", [&] { calls.push_back("b:Resume"); });
    center->addObserver(&targets[2], "Pause", [&] { calls.push_back("c:Pause"); });
    center->addObserver(&targets[1], "Pause", [&] { calls.push_back("b:Pause"); });
    // A second registration of the same target and name does not double the delivery.
    center->addObserver(&targets[0], "Pause", [&] { calls.push_back("a2:Pause"); });

    center->post("Pause");
    EXPECT_EQ(calls, (std::vector<std::string>{"a:Pause", "c:Pause", "b:Pause"}));

    calls.clear();
    center->post("Nobody listens");
    center->removeObserver(&targets[2], "Pause");
    center->post("Pause");
    center->post("Resume");
    EXPECT_EQ(calls, (std::vector<std::string>{"a:Pause", "b:Pause", "b:Resume"}));

    calls.clear();
    center->removeAllObservers(&targets[1]);
    center->post("Pause");
    center->post("Resume");
    EXPECT_EQ(calls, (std::vector<std::string>{"a:Pause"}));
    EXPECT_EQ(center->getObserverCount("Resume"), 0u);
}

TEST_F(NotificationCenterTest, ChangesDuringAPostAreSafe)
{
    // a removes itself, b removes c (not called any more), and adds d (waits for the next post).
    center->addObserver(&targets[0], "Tick", [&] {
        calls.push_back("a");
        center->removeObserver(&targets[0], "Tick");
    });
    center->addObserver(&targets[1], "Tick", [&] {
        calls.push_back("b");
        center->removeAllObservers(&targets[2]);
        center->addObserver(&targets[3], "Tick", [&] { calls.push_back("d"); });
    });
    center->addObserver(&targets[2], "Tick", [&] { calls.push_back("c"); });

    center->post("Tick");
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));

    calls.clear();
    center->post("Tick");
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "d"}));
}

TEST_F(NotificationCenterTest, ObserversMayPostFromInsideACallBack)
{
    // The pause hub's shape: observing one name and posting another, counting nested posts.
    int depth = 0;
    center->addObserver(&targets[0], "Notify", [&] {
        calls.push_back("notify" + std::to_string(depth));
        if (depth < 2) {
            ++depth;
            center->post("Notify");
        }
        center->post("Game");
    });
    center->addObserver(&targets[1], "Game", [&] { calls.push_back("game"); });

    center->post("Notify");
    EXPECT_EQ(calls, (std::vector<std::string>{"notify0", "notify1", "notify2", "game", "game", "game"}));
}

} // namespace
