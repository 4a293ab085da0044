// Kiosk mode and the parental gate: every way out asks first, a wrong number closes the gate and
// the game goes on, the right one lets the way out go ahead; outside kiosk mode nothing asks.
#include "Classes/Scene/ParentalGate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "Classes/Scene/Dialog.h"
#include "Classes/Scene/GameController.h"
#include "Classes/Scene/HomeScene.h"
#include "Classes/Scene/KeypadDispatchCenter.h"
#include "Classes/Scene/KioskMode.h"
#include "ScreenTest.h"
#include "engine/core/Director.h"
#include "engine/core/UserDefault.h"
#include "engine/scene/Scene.h"
#include "engine/ui/MenuItemSprite.h"

namespace {

using engine::Director;

// The position carries the value: the word at index i stands for i + 2, so the order matters, and
// the length must match the bound of 8 in wordValue.
constexpr const char* kWords[] = {"two", "three", "four", "five", "six", "seven", "eight", "nine"};

// Turns a number word back into its value: "two" at index 0 gives 2, "nine" at index 7 gives 9. An
// unknown word gives -1, which the caller's check for a value above zero catches.
int wordValue(const std::string& word)
{
    for (int i = 0; i < 8; ++i) {
        if (word == kWords[i]) {
            return i + 2;
        }
    }
    return -1;
}

class ParentalGateTest : public screentest::ScreenTest {
protected:
    void TearDown() override
    {
        // The second false overwrites the stored choice as well as switching this run off, so a
        // test that turned kiosk mode on cannot leave it on for the next one.
        KioskMode::start(false, false);
        ScreenTest::TearDown();
    }
    HomeScene* enterHome()
    {
        runScene(engine::Scene::create());
        advance(0.1f);
        GameController::getInstance()->enterHomeScene();
        advance(2.5f);
        // The cast gives null when the main layer is something other than the home screen, so
        // callers assert on the result before using it.
        return dynamic_cast<HomeScene*>(mainLayer());
    }
    // The quit question's YES, as a child would reach it.
    void quitYes(HomeScene* home)
    {
        KeypadDispatchCenter::getInstance()->keyBackClicked();
        auto open = findAll(home, "Dialog");
        // A failed ASSERT leaves just this helper, not the test that called it, so the caller's
        // own checks still run afterwards.
        ASSERT_EQ(open.size(), 1u);
        advance(0.5f);
        // The nodes were found by the name "Dialog", and the unchecked cast relies on that name
        // belonging to Dialog objects.
        tap(worldPositionOf(static_cast<Dialog*>(open.front())->getPositiveButton()));
        advance(0.6f);
    }
    // Taps the first button whose correctness equals the flag. With the answer 12 and the choices
    // 10, 12, 14 and 16, false picks index 0 because (10 == 12) == false holds, and true picks
    // index 1.
    void press(ParentalGate* gate, bool right)
    {
        for (int i = 0; i < ParentalGate::kChoices; ++i) {
            if ((gate->getChoices()[i] == gate->getAnswer()) == right) {
                tap(worldPositionOf(gate->getChoiceButton(i)));
                advance(0.1f);
                return;
            }
        }
        FAIL() << "no " << (right ? "right" : "wrong") << " button";
    }
};

// The ways out a child can reach: the quit question's YES, and what a host asks for (a close
// request, F11 out of fullscreen) through the game's application.
TEST_F(ParentalGateTest, InKioskModeEveryWayOutAsksAWrongNumberStaysTheRightOneLeaves)
{
    struct Way {
        const char* name;
        bool byQuitQuestion;
    };
    constexpr Way kWays[] = {{"quit question's YES", true}, {"close request", false}, {"F11 out of fullscreen", false}};
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        // The empty second argument leaves the stored choice untouched, so kiosk mode is on for
        // this run alone.
        KioskMode::start(true, std::nullopt);
        HomeScene* home = enterHome();
        ASSERT_NE(home, nullptr);
        // The callbacks write to this variable by reference and may run as late as the second
        // press, so it has to outlive both attempts of the iteration.
        bool left = false;
        auto tryToLeave = [&] {
            if (way.byQuitQuestion) {
                quitYes(home);
            } else {
                KioskMode::guardLeaving([&left] { left = true; });
            }
        };
        // The quit question shows its effect by ending the director, the other two ways by running
        // the callback.
        auto hasLeft = [&] { return way.byQuitQuestion ? Director::getInstance()->isEnded() : left; };

        tryToLeave();
        ParentalGate* gate = ParentalGate::showing();
        ASSERT_NE(gate, nullptr);
        EXPECT_FALSE(hasLeft());
        // A second request while it shows asks nothing more.
        KioskMode::guardLeaving([&left] { left = true; });
        EXPECT_EQ(ParentalGate::showing(), gate);
        // The same pointer and a count of one together show that the second request neither
        // replaced the gate nor stacked another on top.
        EXPECT_EQ(findAll(Director::getInstance()->getRunningScene(), "ParentalGate").size(), 1u);

        press(gate, false);
        EXPECT_EQ(ParentalGate::showing(), nullptr);
        EXPECT_FALSE(hasLeft());
        EXPECT_EQ(mainLayer(), home);
        // The back key works again once the gate is gone.
        KeypadDispatchCenter::getInstance()->keyBackClicked();
        // Exactly one dialog also means that the quit question answered earlier has closed.
        EXPECT_EQ(findAll(home, "Dialog").size(), 1u);
        // The question just opened has to go, because quitYes expects to find exactly one dialog
        // on the second attempt.
        for (engine::Node* dialog : findAll(home, "Dialog")) {
            dialog->removeFromParent(true);
        }

        tryToLeave();
        gate = ParentalGate::showing();
        ASSERT_NE(gate, nullptr);
        press(gate, true);
        EXPECT_TRUE(hasLeft());
        EXPECT_EQ(ParentalGate::showing(), nullptr);
        // The first way leaves the director ended, so each way gets a fresh screen fixture. The
        // closing SetUp pairs with the TearDown that gtest runs after the test.
        ScreenTest::TearDown();
        ScreenTest::SetUp();
    }
}

TEST_F(ParentalGateTest, OutsideKioskModeNothingAsks)
{
    KioskMode::start(false, false);
    bool left = false;
    KioskMode::guardLeaving([&left] { left = true; });
    // Checked straight after the call with no time advanced: without a gate the callback runs
    // inside guardLeaving.
    EXPECT_TRUE(left);
    HomeScene* home = enterHome();
    ASSERT_NE(home, nullptr);
    quitYes(home);
    EXPECT_EQ(ParentalGate::showing(), nullptr);
    EXPECT_TRUE(Director::getInstance()->isEnded());
}

TEST_F(ParentalGateTest, EachQuestionIsAProductInWordsWithFourDistinctNumbersOneRight)
{
    KioskMode::start(true, std::nullopt);
    runScene(engine::Scene::create());
    std::set<std::string> questions;
    for (int n = 0; n < 30; ++n) {
        // The round number is the seed, so a failing round can be repeated on its own.
        srand48(n);
        ParentalGate* gate = ParentalGate::ask([] {});
        ASSERT_NE(gate, nullptr);
        const std::string& question = gate->getQuestion();
        questions.insert(question);
        char first[16] = {}, second[16] = {};
        // Each buffer holds 15 characters and the terminator. The second word is limited to
        // letters because a plain %s would take the question mark too, and "four?" is not in the
        // word list. The result 2 counts the words read.
        ASSERT_EQ(std::sscanf(question.c_str(), "What is %15s times %15[a-z]?", first, second), 2) << question;
        int a = wordValue(first), b = wordValue(second);
        ASSERT_GT(a, 0) << question;
        ASSERT_GT(b, 0) << question;
        EXPECT_EQ(gate->getAnswer(), a * b);
        // A set drops duplicates, so a size of four proves the choices distinct. It is also
        // sorted, so checking its first element covers the smallest number.
        std::set<int> numbers(gate->getChoices().begin(), gate->getChoices().end());
        EXPECT_EQ(numbers.size(), 4u) << question;
        EXPECT_EQ(numbers.count(a * b), 1u) << question;
        EXPECT_GT(*numbers.begin(), 0);
        // No offered number is negative and -1 is no index either, so this counts as a wrong
        // answer and closes the gate, which lets the next round ask a new question.
        gate->choose(-1);
        EXPECT_EQ(ParentalGate::showing(), nullptr);
    }
    EXPECT_GT(questions.size(), 10u) << "a new question each time";
}

TEST_F(ParentalGateTest, TheStoredChoiceHoldsUntilChangedAndOneRunLeavesItAlone)
{
    struct Step {
        bool thisRun;
        std::optional<bool> keep;
        bool on;
    };
    // The steps run in order on one stored choice, and the first needs it to be off or unset. The
    // mode is on when either thisRun or the stored choice is true, and a given keep is stored
    // first. Step 6 is on through thisRun while storing false, so step 7 is off.
    constexpr Step kSteps[] = {
        {false, std::nullopt, false}, {false, true, true},          {false, std::nullopt, true},
        {false, false, false},        {true, std::nullopt, true},   {false, std::nullopt, false},
        {true, false, true},          {false, std::nullopt, false},
    };
    int n = 0;
    for (const Step& step : kSteps) {
        SCOPED_TRACE("step " + std::to_string(n++));
        EXPECT_EQ(KioskMode::start(step.thisRun, step.keep), step.on);
        EXPECT_EQ(KioskMode::isOn(), step.on);
    }
}

} // namespace
