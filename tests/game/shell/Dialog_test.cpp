// The screen base and the dialog: the start-over question, pausing, answering, touch capture.
#include "Classes/Scene/Dialog.h"

#include <gtest/gtest.h>

#include "Classes/Scene/GameController.h"
#include "Classes/Scene/GameLayerBase.h"
#include "Classes/Scene/GameManager.h"
#include "Classes/Scene/KeypadDispatchCenter.h"
#include "Classes/Scene/LoadingScene.h"
#include "Classes/Scene/NotificationNames.h"
#include "ScreenTest.h"
#include "engine/actions/IntervalActions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItemSprite.h"
#include "support/EngineTestSupport.h"

namespace {

using engine::Director;
using engine::LogRing;
using engine::Vec2;
using screentest::NotificationLog;

// A screen that keeps count of its answers.
class AnswerScreen : public GameLayerBase {
public:
    static AnswerScreen* create() { return engine::createAutoreleased<AnswerScreen>(); }
    bool init() { return initWithBgFileName("Select/bg.jpg"); }
    void onNegativeClick(void* userData) override
    {
        ++negatives;
        lastUserData = userData;
    }
    void onPositiveClick(void* userData) override
    {
        ++positives;
        lastUserData = userData;
        // The call to the base class is what turns a yes into a real answer: the counting here
        // does not leave the screen, and the tests that expect HomeScene afterwards depend on it.
        GameLayerBase::onPositiveClick(userData);
    }
    int negatives = 0;
    int positives = 0;
    void* lastUserData = nullptr;
};

// Records the touches that reach it, below every dialog.
class Underneath : public engine::TouchDelegate {
public:
    bool touchBegan(engine::Touch*) override
    {
        ++began;
        // Claims whatever arrives, so a single touch slipping past the dialog shows up in began.
        return true;
    }
    int began = 0;
};

// Puts a fresh AnswerScreen on stage before each test. The scene owns the screen and the fixture
// holds a plain pointer, so a test that replaces the scene and still reads the screen has to keep
// a reference of its own.
class DialogTest : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        screen = AnswerScreen::create();
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(screen);
        runScene(scene);
    }
    std::vector<Dialog*> dialogs() const
    {
        std::vector<Dialog*> out;
        // The search covers the running scene alone. During a fade that is the incoming scene, so
        // a dialog left in the outgoing one is not found here. The cast relies on findAll matching
        // by the name "Dialog".
        for (engine::Node* node : findAll(Director::getInstance()->getRunningScene(), "Dialog")) {
            out.push_back(static_cast<Dialog*>(node));
        }
        return out;
    }
    Dialog* openStartOver()
    {
        // Opens the question through the back key, as a player does, and not through
        // Dialog::create, so the screen's own callback and user data are in place. The result is
        // null when no dialog came up, which callers check before use.
        KeypadDispatchCenter::getInstance()->keyBackClicked();
        auto open = dialogs();
        return open.empty() ? nullptr : open.front();
    }
    // Effects take ids one after the other: the clicks between two probes are their difference less one.
    static unsigned int clickProbe()
    {
        return engine::AudioEngine::getInstance()->playEffect("Sounds/31_rightflower.mp3", false);
    }
    AnswerScreen* screen = nullptr;
};

TEST_F(DialogTest, TheBackKeyAsksToStartOverOnceHoweverOftenItIsPressed)
{
    size_t mark = LogRing::mark();
    KeypadDispatchCenter::getInstance()->keyBackClicked();
    KeypadDispatchCenter::getInstance()->keyBackClicked();
    // Has to be an ASSERT: front() on an empty vector two lines further down would be undefined
    // behaviour.
    ASSERT_EQ(dialogs().size(), 1u);
    // Both presses are logged, so the single dialog means that the second press was turned down,
    // not that it got lost.
    EXPECT_EQ(LogRing::countSince(mark, "keyBackClicked"), 2u);
    Dialog* dialog = dialogs().front();
    EXPECT_EQ(dialog->getParent(), screen);
    EXPECT_EQ(dialog->getLocalZOrder(), 9999);
    EXPECT_EQ(dialog->getContentLabel()->getString(), "Are you sure you want to start over?");
    EXPECT_TRUE(GameManager::getInstance()->getDialogIsShowing());
    EXPECT_EQ(Dialog::create(engine::Size(650, 400), nullptr, 2), nullptr) << "a second dialog while one shows";

    // The box pops in; the buttons come up from nothing once the dialog is on stage.
    EXPECT_FLOAT_EQ(dialog->getBox()->getScale(), 0.1f);
    EXPECT_EQ(dialog->getPositiveButton()->getScale(), 0.0f);
    // The box overshoots on its way in: 0.1 at the start, about 1.2 after 0.2 s and exactly 1
    // after 0.4 s. The buttons have to be at full size by then as well.
    advance(0.2f);
    EXPECT_NEAR(dialog->getBox()->getScale(), 1.2f, 0.01f);
    advance(0.2f);
    EXPECT_FLOAT_EQ(dialog->getBox()->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(dialog->getPositiveButton()->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(dialog->getNegativeButton()->getScale(), 1.0f);
}

TEST_F(DialogTest, PausesAfterAThirdOfASecondAndResumesOnNo)
{
    // Each notification adds its letter to seen in order of arrival, so "pr" is a pause followed
    // by a resume. The lower-case log follows the dialog's posts and the upper-case one follows
    // what the game is told in turn.
    NotificationLog posts({NotificationNames::kNotifyPause, NotificationNames::kNotifyResume}, "pr");
    NotificationLog game({NotificationNames::kPauseGame, NotificationNames::kResumeGame}, "PR");
    // A child added before the question opens. It shows that the pause covers the screen and its
    // background without running down the whole tree.
    engine::Sprite* other = engine::Sprite::create("UI/btn_home.png");
    screen->addChild(other);
    Dialog* dialog = openStartOver();
    ASSERT_NE(dialog, nullptr);
    // 0.33 s is just short of a third of a second and the further 0.05 s takes the clock to 0.38
    // s, which brackets the moment of the pause.
    advance(0.33f);
    EXPECT_EQ(posts.seen, "");
    advance(0.05f);
    EXPECT_EQ(posts.seen, "p");
    EXPECT_EQ(game.seen, "P");
    // The screen and its background stand still; other children are the screen's own business.
    EXPECT_TRUE(screen->isPaused());
    EXPECT_TRUE(screen->getBackground()->isPaused());
    EXPECT_FALSE(other->isPaused());

    size_t mark = LogRing::mark();
    tap(worldPositionOf(dialog->getNegativeButton()));
    // The resume goes out with the press, while the answer itself waits until the box has finished
    // closing, a little over 0.4 s later.
    EXPECT_EQ(posts.seen, "pr");
    EXPECT_EQ(game.seen, "PR");
    EXPECT_TRUE(LogRing::containsSince(mark, "PostNotify:Notify_Resume"));
    EXPECT_FALSE(screen->isPaused());
    EXPECT_EQ(screen->negatives, 0) << "the answer comes once the box has closed";
    advance(0.42f);
    EXPECT_TRUE(dialogs().empty());
    EXPECT_FALSE(GameManager::getInstance()->getDialogIsShowing());
    EXPECT_EQ(screen->negatives, 1);
    EXPECT_EQ(screen->positives, 0);
    // The user data is a small number carried in a pointer. It is compared as a value here and
    // must not be followed as an address.
    EXPECT_EQ(screen->lastUserData, reinterpret_cast<void*>(1));
    EXPECT_EQ(mainLayerName(), "AnswerScreen");
}

TEST_F(DialogTest, YesPressedTwiceClicksTwiceAnswersOnceAndGoesHomeOnce)
{
    NotificationLog posts({NotificationNames::kNotifyResume}, "r");
    Dialog* dialog = openStartOver();
    ASSERT_NE(dialog, nullptr);
    advance(0.5f);
    // Taken before the answer, because the fade makes the home scene the running one and moves
    // this scene to the outgoing side.
    engine::Scene* before = Director::getInstance()->getRunningScene();
    // Worked out once, before the first press, so that both taps land on the same spot even though
    // the first one starts the box closing.
    Vec2 yes = worldPositionOf(dialog->getPositiveButton());
    unsigned int first = clickProbe();
    ASSERT_NE(first, engine::AudioEngine::kNoEffect) << "no sound device";
    tap(yes);
    tap(yes);
    // With a first probe of 10, the two clicks take 11 and 12 and the second probe gets 13: 13 -
    // 10 - 1 = 2. An effect played by anything else between the probes would upset the count.
    EXPECT_EQ(clickProbe() - first - 1, 2u) << "both presses click";
    advance(0.45f);
    // The second press clicks but posts no second resume, which would otherwise read "rr".
    EXPECT_EQ(posts.seen, "r");
    EXPECT_EQ(screen->positives, 1);
    ASSERT_TRUE(Director::getInstance()->isInTransition());
    EXPECT_EQ(Director::getInstance()->getOutgoingScene(), before);
    EXPECT_EQ(mainLayerName(), "HomeScene");
    EXPECT_EQ(GameManager::getInstance()->getPauseCount(), 0);
}

TEST_F(DialogTest, AQuickAnswerStillLeavesTheGameRunning)
{
    NotificationLog posts({NotificationNames::kNotifyPause, NotificationNames::kNotifyResume}, "pr");
    NotificationLog game({NotificationNames::kPauseGame, NotificationNames::kResumeGame}, "PR");
    Dialog* dialog = openStartOver();
    ASSERT_NE(dialog, nullptr);
    // At 0.1 s the pause is not due yet. The press posts the resume first, and the box is still
    // closing when the third of a second is up, so the pause follows it and the order is "rp".
    advance(0.1f);
    tap(worldPositionOf(dialog->getPositiveButton()));
    advance(0.5f);
    // The pause posted after the answer is ended at once.
    EXPECT_EQ(posts.seen, "rp");
    EXPECT_EQ(game.seen, "PR");
    EXPECT_FALSE(screen->isPaused());
    // A pause count left above zero would carry over into the next screen, since GameManager
    // outlives this one.
    EXPECT_EQ(GameManager::getInstance()->getPauseCount(), 0);
    EXPECT_EQ(screen->positives, 1);
}

TEST_F(DialogTest, ADialogTakenOffStageEarlyNeverPausesAndOneTakenOffLaterResumes)
{
    struct Case {
        float openFor;
        const char* posts;
        const char* game;
    };
    // The two times lie on either side of the pause at a third of a second: 0.2 s is too early for
    // it, 0.5 s is past it, so in the second case there is a pause to be ended.
    const Case cases[] = {{0.2f, "", ""}, {0.5f, "pr", "PR"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.openFor);
        // Built anew for each case, so that seen starts empty and the letters of one case do not
        // run into the next.
        NotificationLog posts({NotificationNames::kNotifyPause, NotificationNames::kNotifyResume}, "pr");
        NotificationLog game({NotificationNames::kPauseGame, NotificationNames::kResumeGame}, "PR");
        screen = AnswerScreen::create();
        engine::RefPtr<AnswerScreen> keep(screen); // read after its scene is gone
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(screen);
        Director::getInstance()->replaceScene(scene);
        advance(0.1f);
        ASSERT_NE(openStartOver(), nullptr);
        advance(c.openFor);
        Director::getInstance()->replaceScene(engine::Scene::create());
        // Runs the clock well past the moment the pause would have come. In the first case that is
        // 0.2 + 0.5 = 0.7 s after opening, so a timer that had outlived the dialog would have
        // posted a "p".
        advance(0.5f);
        EXPECT_EQ(posts.seen, c.posts);
        EXPECT_EQ(game.seen, c.game);
        EXPECT_FALSE(GameManager::getInstance()->getDialogIsShowing());
        EXPECT_EQ(GameManager::getInstance()->getPauseCount(), 0);
        // Being taken off stage is not an answer: neither callback may run.
        EXPECT_EQ(screen->negatives + screen->positives, 0);
    }
}

TEST_F(DialogTest, TouchesBesideTheButtonsReachNothing)
{
    Underneath below;
    engine::TouchDispatcher::getInstance()->addTargetedDelegate(&below, 0, true);
    Dialog* dialog = openStartOver();
    ASSERT_NE(dialog, nullptr);
    advance(0.5f);
    // Two points near opposite corners, the middle of the layout and one point above the middle:
    // both the backdrop and the area around the buttons are tried.
    for (Vec2 point : {Vec2(20, 20), Vec2(512, 384), Vec2(1000, 700), Vec2(512, 500)}) {
        tap(point);
    }
    // Gives a wrongly started closing the time to finish; without it the dialog could still be
    // found while on its way out.
    advance(0.5f);
    EXPECT_EQ(below.began, 0);
    EXPECT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(screen->negatives + screen->positives, 0);
    // The dispatcher was given the address of a local object, so it has to let go of it before the
    // test returns.
    engine::TouchDispatcher::getInstance()->removeDelegate(&below);
}

TEST_F(DialogTest, TheOneButtonDialogCentresItsButton)
{
    Dialog* dialog = Dialog::create(engine::Size(650, 400), nullptr, 1);
    ASSERT_NE(dialog, nullptr);
    dialog->setContentText("Saved");
    dialog->setPositiveBtnText("OK");
    // Added by hand at the z-order that the back key's question has too. Create and addChild are
    // separate steps, and the texts are set in between.
    Director::getInstance()->getRunningScene()->addChild(dialog, 9999);
    advance(0.5f);
    Vec2 button = worldPositionOf(dialog->getPositiveButton());
    EXPECT_NEAR(button.x, 512, 0.01f);
    // The box is 400 high around y = 384, so its bottom edge is at 184; a fifth of the height
    // above that gives 184 + 80 = 264.
    EXPECT_NEAR(button.y, 384 - 200 + 400 * 0.2f, 0.01f);
    // With one button the getter returns null, so code that handles both kinds of dialog has to
    // check it.
    EXPECT_EQ(dialog->getNegativeButton(), nullptr);
    tap(button);
    advance(0.45f);
    EXPECT_TRUE(dialogs().empty()) << "a dialog without a callback just closes";
}

TEST_F(DialogTest, TheBackKeyOnTheSplashAsksToStartOverAndYesGoesHomeAtOnce)
{
    // Leaves the fixture's scene behind so that the splash can be the first screen. The member
    // screen is not used from here on.
    engine::test::resetDirector();
    GameController::getInstance()->enterLoadingScene();
    ASSERT_EQ(mainLayerName(), "LoadingScene");
    KeypadDispatchCenter::getInstance()->keyBackClicked();
    auto open = findAll(Director::getInstance()->getRunningScene(), "Dialog");
    ASSERT_EQ(open.size(), 1u);
    auto* dialog = static_cast<Dialog*>(open.front());
    EXPECT_EQ(dialog->getContentLabel()->getString(), "Are you sure you want to start over?");
    advance(0.5f);
    tap(worldPositionOf(dialog->getPositiveButton()));
    advance(0.45f);
    EXPECT_TRUE(Director::getInstance()->isInTransition());
    EXPECT_EQ(mainLayerName(), "HomeScene") << "home at about 1 s, long before the splash's 3 s";
}

TEST_F(DialogTest, ADialogOpenedDuringAFadeHasItsButtonsWithItsPanelAndItsAnswerWaitsForTheFade)
{
    auto* next = AnswerScreen::create();
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(next);
    // The fade lasts 1.25 s and its middle is at 0.625 s. The question opens at 0.1 s, the press
    // comes at 0.65 s, the box has closed by 1.10 s with the fade still running, and at 1.30 s the
    // held answer has been given.
    Director::getInstance()->replaceSceneWithFade(scene, GameController::kTransitionSeconds);
    advance(0.1f);
    KeypadDispatchCenter::getInstance()->keyBackClicked();
    // Searched in the incoming scene: the back key belongs to the new screen from the start of the
    // fade.
    auto open = findAll(scene, "Dialog");
    ASSERT_EQ(open.size(), 1u);
    auto* dialog = static_cast<Dialog*>(open.front());
    advance(0.55f); // the new screen has just come out of the black
    ASSERT_TRUE(Director::getInstance()->isInTransition());
    ASSERT_FALSE(Director::getInstance()->isHiddenByFade(scene));
    EXPECT_FLOAT_EQ(dialog->getBox()->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(dialog->getPositiveButton()->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(dialog->getNegativeButton()->getScale(), 1.0f);

    tap(worldPositionOf(dialog->getPositiveButton()));
    advance(0.45f);
    EXPECT_EQ(next->positives, 0) << "a switch asked for now would be dropped";
    advance(0.2f); // the fade is over at 1.25 s
    EXPECT_EQ(next->positives, 1);
    EXPECT_EQ(mainLayerName(), "HomeScene");
    EXPECT_EQ(GameManager::getInstance()->getPauseCount(), 0);
}

TEST_F(DialogTest, ASecondFingerLiftingKeepsTheCaptureOfTheFirst)
{
    Dialog* dialog = openStartOver();
    ASSERT_NE(dialog, nullptr);
    advance(0.5f);
    auto touch = [](int id, Vec2 at) {
        engine::RefPtr<engine::Touch> made(new engine::Touch(id, at));
        // The new touch starts with one reference and RefPtr adds another. Dropping the first
        // leaves the RefPtr as sole owner, so the touch is freed with it.
        made->release();
        return made;
    };
    auto first = touch(1, Vec2(20, 20));
    auto second = touch(2, Vec2(1000, 700));
    auto onNo = touch(3, worldPositionOf(dialog->getNegativeButton()));
    // Touches that land on the backdrop, as the dispatcher hands them over.
    dialog->touchBegan(first.get());
    dialog->touchBegan(second.get());
    // The second finger was not the one captured, so its lifting must leave the capture with
    // finger 1. The press on the no button that follows would otherwise go through.
    dialog->touchEnded(second.get());
    dialog->touchBegan(onNo.get());
    dialog->touchEnded(onNo.get());
    // Longer than the box takes to close, so an answer wrongly started by finger 3 would have been
    // counted by now.
    advance(0.5f);
    EXPECT_EQ(screen->negatives, 0) << "the first finger is still down: nothing else is captured";
    // Lifting the captured finger ends the capture, and the very same press on the no button is
    // then accepted.
    dialog->touchEnded(first.get());
    dialog->touchBegan(onNo.get());
    dialog->touchEnded(onNo.get());
    advance(0.5f);
    EXPECT_EQ(screen->negatives, 1) << "once the first finger has lifted";
}

} // namespace
