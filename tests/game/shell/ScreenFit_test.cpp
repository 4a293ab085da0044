// The layout after the window takes a new shape: a running activity keeps its state and is shown
// whole, the next screen is laid out for the new shape, the home screen and the map at once.
#include "Classes/Scene/ScreenFit.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "Classes/Scene/GameController.h"
#include "Classes/Scene/KeypadDispatchCenter.h"
#include "Classes/util/STVisibleRect.h"
#include "ScreenTest.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"

namespace {

using engine::Director;
using namespaceST::STVisibleRect;

class ScreenFitTest : public screentest::ScreenTest {
protected:
    void TearDown() override
    {
        // ScreenFit changes the clear colour to paint the bars, and the director is shared, so
        // opaque black is put back for the next test.
        Director::getInstance()->setClearColor(engine::Color4F{0.0f, 0.0f, 0.0f, 1.0f});
        ScreenTest::TearDown();
    }
    // Takes a pointer to one of the controller's enter methods, so one helper can open any screen.
    // The wait runs half a second past the transition, after which the main layer is the new
    // screen's.
    void enter(void (GameController::*entry)())
    {
        runScene(engine::Scene::create());
        advance(0.1f);
        (GameController::getInstance()->*entry)();
        advance(GameController::kTransitionSeconds + 0.5f);
    }
    static void resize(float width, float height)
    {
        // The director has to know the new size first, because frameChanged takes no arguments and
        // works from the current state.
        Director::getInstance()->setFrameSize(width, height);
        ScreenFit::frameChanged();
    }
    // The whole layout space is on the frame: nothing a screen placed is cut off.
    static void expectLayoutWhollyShown()
    {
        Director* director = Director::getInstance();
        // A viewport that fills the frame can start below zero or reach past its far edge, and
        // that part is cut off. Half a pixel is allowed for rounding.
        engine::Rect viewport = director->getViewportRect();
        const engine::Size& frame = director->getFrameSize();
        EXPECT_GE(viewport.origin.x, -0.5f);
        EXPECT_GE(viewport.origin.y, -0.5f);
        EXPECT_LE(viewport.origin.x + viewport.size.width, frame.width + 0.5f);
        EXPECT_LE(viewport.origin.y + viewport.size.height, frame.height + 0.5f);
    }
};

TEST_F(ScreenFitTest, AnActivityKeepsItsStateShownWholeAndTheNextScreenFitsTheNewShape)
{
    enter(&GameController::enterCareScene);
    engine::Node* care = mainLayer();
    ASSERT_EQ(mainLayerName(), "CareLayer");
    // Kept together with the layer pointer, so a rebuild behind the same layer name would still be
    // noticed.
    engine::Scene* scene = Director::getInstance()->getRunningScene();

    // Wider than 4:3, within the offscreen surface so the bars can be read back.
    resize(1024, 600);
    EXPECT_FALSE(ScreenFit::fitsFrame());
    expectLayoutWhollyShown();
    // Long past the settle time after which the home screen or the map would be laid out again, so
    // an unchanged layer here means the activity is exempt.
    advance(ScreenFit::kSettleSeconds * 4);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), scene) << "the activity was built again";
    EXPECT_EQ(mainLayer(), care);
    EXPECT_FLOAT_EQ(STVisibleRect::getRealDesignSize().width, 1024.0f) << "its layout stays until it ends";

    // The bars beside the picture take the colour of its edges, not black.
    engine::Color4F bars = Director::getInstance()->getClearColor();
    EXPECT_GT(bars.r + bars.g + bars.b, 0.1f);
    unsigned char pixel[4] = {};
    // The 4:3 picture is 800 wide at a height of 600, which leaves bars of (1024 - 800) / 2 = 112
    // pixels. The point x = 20 at mid-height is therefore well inside the left bar.
    glReadPixels(20, 300, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_NEAR(pixel[0], bars.r * 255.0f, 2.0f);
    EXPECT_NEAR(pixel[1], bars.g * 255.0f, 2.0f);
    EXPECT_NEAR(pixel[2], bars.b * 255.0f, 2.0f);

    GameController::getInstance()->enterGameSelectScene();
    // Checked before any time passes: the new layout is worked out as the next screen is entered,
    // not after a settle time.
    EXPECT_TRUE(ScreenFit::fitsFrame());
    // The same ratio rule as for a fresh start: 1.7067 / 1.3333 = 1.28, so the layout becomes
    // 1310.72 x 983.04.
    float s = (1024.0f / 600.0f) / (1024.0f / 768.0f);
    EXPECT_NEAR(STVisibleRect::getRealDesignSize().width, 1024.0f * s, 0.01f);
    EXPECT_NEAR(Director::getInstance()->getWinSize().height, 768.0f * s, 0.01f);
    advance(GameController::kTransitionSeconds + 0.5f);
    EXPECT_EQ(mainLayerName(), "GameSelectLayer");
    // Filled again: the layout space overflows the frame on one side only, as on any screen.
    engine::Rect viewport = Director::getInstance()->getViewportRect();
    // The width fits exactly, and the height comes to 983.04 * 1024 / 1310.72 = 768 on a frame of
    // 600, so the overflow is at top and bottom.
    EXPECT_NEAR(viewport.size.width, 1024.0f, 0.5f);
}

TEST_F(ScreenFitTest, TheHomeScreenAndTheMapAreLaidOutAgainOnceTheSizeSettles)
{
    struct Case {
        void (GameController::*entry)();
        const char* layer;
    };
    const Case kCases[] = {{&GameController::enterHomeScene, "HomeScene"},
                           {&GameController::enterGameSelectScene, "GameSelectLayer"}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.layer);
        enter(c.entry);
        engine::Node* before = mainLayer();
        ASSERT_EQ(mainLayerName(), c.layer);
        // 800 x 600 is 4:3 like the frame before it, so the layout in use still fits and no
        // rebuild is due.
        resize(800, 600);
        EXPECT_TRUE(ScreenFit::fitsFrame()) << "the same shape needs no new layout";
        advance(ScreenFit::kSettleSeconds * 2);
        EXPECT_EQ(mainLayer(), before);

        resize(1000, 600);
        advance(ScreenFit::kSettleSeconds * 0.5f);
        resize(1024, 600);
        // A full settle time has passed since the first resize but just half since the second. The
        // unchanged layer shows that each new size starts the wait again.
        advance(ScreenFit::kSettleSeconds * 0.5f);
        EXPECT_EQ(mainLayer(), before) << "not while the size still changes";
        advance(ScreenFit::kSettleSeconds * 2);
        EXPECT_NE(mainLayer(), before);
        EXPECT_EQ(mainLayerName(), c.layer);
        EXPECT_TRUE(ScreenFit::fitsFrame());
        EXPECT_FALSE(Director::getInstance()->isInTransition()) << "no fade for a new layout";
        // The next case begins by expecting 800 x 600 to be the same shape, so the frame has to be
        // 4:3 again before it starts.
        resize(1024, 768);
        advance(ScreenFit::kSettleSeconds * 2);
        ScreenTest::TearDown();
        ScreenTest::SetUp();
    }
}

TEST_F(ScreenFitTest, AQuestionOnTheHomeScreenIsNotLostToANewLayout)
{
    enter(&GameController::enterHomeScene);
    engine::Node* home = mainLayer();
    KeypadDispatchCenter::getInstance()->keyBackClicked();
    ASSERT_EQ(findAll(home, "Dialog").size(), 1u);
    // The new shape would normally bring a new home screen, which would take the open question
    // with it. While the dialog is there the old layer stays and is fitted whole into the frame.
    resize(1024, 600);
    advance(ScreenFit::kSettleSeconds * 3);
    EXPECT_EQ(mainLayer(), home);
    EXPECT_EQ(findAll(home, "Dialog").size(), 1u);
    expectLayoutWhollyShown();
    for (engine::Node* dialog : findAll(home, "Dialog")) {
        dialog->removeFromParent(true);
    }
    // No further resize is sent: the postponed layout is still pending and goes ahead once the
    // dialog has been removed.
    advance(ScreenFit::kSettleSeconds * 2);
    EXPECT_NE(mainLayer(), home) << "laid out again once the question is gone";
}

} // namespace
