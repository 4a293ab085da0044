// The home screen: its timeline from the moment it enters, the buttons, the quit question.
#include "Classes/Scene/HomeScene.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "Classes/Scene/Dialog.h"
#include "Classes/Scene/GameController.h"
#include "Classes/Scene/KeypadDispatchCenter.h"
#include "Classes/util/STVisibleRect.h"
#include "Classes/util/SoundUtil.h"
#include "ScreenTest.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/UserDefault.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItemSprite.h"
#include "support/EngineTestSupport.h"

namespace {

using engine::Director;
using engine::LogRing;
using engine::Vec2;

constexpr const char* kBeeLoop = "Sounds/27_beesound.mp3";

bool loopIsOn()
{
    // Judged by the table of loops that SoundUtil keeps, where the file has an entry while its
    // loop is on.
    return SoundUtil::getInstance()->getLoopTable().count(kBeeLoop) != 0;
}

// The picture file a sprite shows.
std::string pictureOf(engine::Node* node)
{
    // A null node, a node that is not a sprite and a sprite without a texture all give the empty
    // string, so callers can search the result without checking first.
    auto* sprite = dynamic_cast<engine::Sprite*>(node);
    return sprite != nullptr && sprite->getTexture() != nullptr ? sprite->getTexture()->getPath() : "";
}

// The child sprites of the layer that show the file.
std::vector<engine::Sprite*> spritesOf(engine::Node* layer, const std::string& file)
{
    std::vector<engine::Sprite*> found;
    // Looks at direct children only; pictures deeper in the tree are not found. The cast below
    // holds for a non-empty file name, because pictureOf gives text to search for sprites alone.
    for (engine::Node* child : layer->getChildren()) {
        if (pictureOf(child).find(file) != std::string::npos) {
            found.push_back(static_cast<engine::Sprite*>(child));
        }
    }
    return found;
}

class HomeSceneTest : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        setSound(true);
    }
    void setSound(bool on)
    {
        // The stored setting is written before the instance is dropped, so that the next
        // getInstance() starts from the new value. An instance that was kept would go on with its
        // old state.
        engine::UserDefault::getInstance()->setBoolForKey("sound", on);
        engine::AudioEngine::getInstance()->stopBackgroundMusic(true);
        SoundUtil::purgeInstance();
    }
    // Enters home as the game does: from another running scene, through the fade.
    HomeScene* enterHome()
    {
        // The fade needs a scene to leave, so an empty one is put on stage first. Time in the
        // tests below starts when this method returns, which is the start of the fade.
        runScene(engine::Scene::create());
        advance(0.1f);
        GameController::getInstance()->enterHomeScene();
        return dynamic_cast<HomeScene*>(mainLayer());
    }
};

TEST_F(HomeSceneTest, TheTimelineFromTheStartOfTheFade)
{
    HomeScene* home = enterHome();
    ASSERT_NE(home, nullptr);
    float s = namespaceST::STVisibleRect::getRealDesignScale();
    engine::MenuItemSprite* play = home->getPlayButton();
    // The button begins as a wide, flat line, thirty times its width and without height, and
    // springs into shape from there.
    EXPECT_EQ(play->getScaleX(), 30.0f);
    EXPECT_EQ(play->getScaleY(), 0.0f);
    EXPECT_FALSE(home->getMoreButton()->isVisible());
    // Searched by the beginning of the file name, so it does not matter which picture of the bee
    // is showing at the moment.
    auto bees = spritesOf(home, "Home/mifeng_");
    ASSERT_EQ(bees.size(), 1u);
    EXPECT_EQ(bees[0]->getPosition(), Vec2(-229, 489)) << "(-229, 489) of the background, which is at scale 1";

    advance(0.25f);
    EXPECT_FLOAT_EQ(play->getScaleX(), 1.0f) << "popped at 0.25 s";
    advance(0.25f);
    EXPECT_NE(home->getMusicButton()->getScaleY(), 1.0f) << "the music button wobbles from 0.4 s";
    EXPECT_FALSE(loopIsOn()) << "the loop sound waits for the end of the fade";

    // The steps so far add up to 0.25 + 0.25 + 0.75 = 1.25 s, the length of the fade. The loop
    // sound, the front frame and the character wait for this moment; the play and music buttons do
    // not.
    advance(0.75f); // 1.25 s: the fade is over
    EXPECT_FALSE(Director::getInstance()->isInTransition());
    EXPECT_TRUE(loopIsOn());
    EXPECT_FLOAT_EQ(home->getFrontFrame()->getScale(), 1.3f);
    auto characters = spritesOf(home, "Home/gongzhu.png");
    ASSERT_EQ(characters.size(), 1u);
    EXPECT_NEAR(characters[0]->getPositionY(), -512, 1.0f);

    advance(0.75f); // 2.0 s
    EXPECT_NEAR(bees[0]->getPositionX(), -229 + 500, 0.01f);
    advance(0.35f); // 2.35 s
    EXPECT_FLOAT_EQ(home->getFrontFrame()->getScale(), s);
    // The character rises 880 from -512 and sinks back 80, so it comes to rest at y = 288.
    EXPECT_NEAR(characters[0]->getPositionY(), -512 + 880 - 80, 0.01f);
    EXPECT_NEAR(characters[0]->getPositionX(), 781, 0.01f);
    EXPECT_FALSE(findAll(characters[0], "ParticleSystem").empty()) << "the character sparkles";
    EXPECT_NEAR(play->getScale(), 1.035f, 0.01f) << "pulsing since 2.0 s";
    EXPECT_NE(play->getActionByTag(HomeScene::kPlayPulseTag), nullptr);

    // The first turn: the same draws the screen made after the seed of the fixture.
    srand48(7);
    // The order of the two draws matters: the first decides the direction of the turn, the second
    // the wait before it. One more draw in the screen before these would shift both values.
    long turn = lrand48();
    long wait = lrand48();
    // The remainder gives a wait of 3, 4 or 5 s, counted from the start of the pulse at 2.0 s. A
    // remainder of 1 means a wait of 4 s and a turn at 6 s.
    float turnStarts = 2.0f + static_cast<float>(wait % 3 + 3);
    // The clock stands at 2.35 s, so this stops 0.05 s before the turn. For a turn at 6 s it moves
    // on by 3.6 s to 5.95 s, and the next step leads to 6.40 s, when the turn is complete.
    advance(turnStarts - 2.35f - 0.05f);
    EXPECT_EQ(play->getRotation(), 0.0f);
    advance(0.45f);
    // An even draw turns one way and an odd one the other. The angle stays at a full circle after
    // the turn and is not set back to 0 by then.
    EXPECT_FLOAT_EQ(play->getRotation(), turn % 2 == 0 ? 360.0f : -360.0f);
    EXPECT_NE(play->getActionByTag(HomeScene::kPlayTurnTag), nullptr) << "it turns again and again";
    EXPECT_NE(play->getActionByTag(HomeScene::kPlayPulseTag), nullptr);

    // Leaving the stage stops the loop.
    Director::getInstance()->replaceScene(engine::Scene::create());
    advance(0.1f);
    EXPECT_FALSE(loopIsOn());
}

TEST_F(HomeSceneTest, TheMusicButtonTogglesTheSoundAndItsPicture)
{
    struct Case {
        bool soundBefore;
        const char* pictureBefore;
        const char* pictureAfter;
    };
    const Case cases[] = {
        {true, "UI/music_on.png", "UI/music_off.png"},
        {false, "UI/music_off.png", "UI/music_on.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pictureBefore);
        // Each case starts with an empty stage, a stored setting and a new SoundUtil, so that the
        // second does not inherit what the first one toggled.
        engine::test::resetDirector();
        setSound(c.soundBefore);
        SoundUtil::getInstance()->playBackgroundMusic(kSound_1_BGM); // as the launch does
        HomeScene* home = enterHome();
        ASSERT_NE(home, nullptr);
        advance(2.5f);
        engine::MenuItemSprite* music = home->getMusicButton();
        EXPECT_NE(pictureOf(music->getNormalImage()).find(c.pictureBefore), std::string::npos);
        tap(worldPositionOf(music));
        EXPECT_EQ(SoundUtil::getInstance()->isSoundOn(), !c.soundBefore);
        // The old value is passed as the default, so a setting that was not written would come
        // back as soundBefore and fail the check.
        EXPECT_EQ(engine::UserDefault::getInstance()->getBoolForKey("sound", c.soundBefore), !c.soundBefore);
        EXPECT_NE(pictureOf(music->getNormalImage()).find(c.pictureAfter), std::string::npos);
        // Both states of the button have to change their picture, or a press would briefly show
        // the old one. The pressed state is the same picture, tinted darker.
        EXPECT_NE(pictureOf(music->getSelectedImage()).find(c.pictureAfter), std::string::npos);
        EXPECT_EQ(music->getSelectedImage()->getColor(), (engine::Color3B{166, 166, 166}));
        // The music has to follow in both directions: it stops when the sound goes off, and starts
        // when it comes on although it was asked for while the sound was off.
        EXPECT_EQ(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying(), !c.soundBefore);
    }
}

TEST_F(HomeSceneTest, ThePlayButtonAsksForTheMap)
{
    HomeScene* home = enterHome();
    ASSERT_NE(home, nullptr);
    // Past the 1.25 s fade, because a switch asked for while it runs would be refused.
    advance(1.5f);
    size_t mark = LogRing::mark();
    tap(worldPositionOf(home->getPlayButton()));
    EXPECT_TRUE(LogRing::containsSince(mark, "GameController::enterGameSelectScene"));
}

TEST_F(HomeSceneTest, DuringTheFadeTheIncomingScreenGetsTheBackKey)
{
    GameController::getInstance()->enterLoadingScene();
    // Called straight after the splash, with no time in between, so the splash is the outgoing
    // scene and home the incoming one.
    GameController::getInstance()->enterHomeScene();
    ASSERT_TRUE(Director::getInstance()->isInTransition());
    auto* home = dynamic_cast<HomeScene*>(mainLayer());
    ASSERT_NE(home, nullptr);
    KeypadDispatchCenter::getInstance()->keyBackClicked();
    auto open = findAll(home, "Dialog");
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(static_cast<Dialog*>(open.front())->getContentLabel()->getString(),
              "Are you sure you want to quit the game?");
    // The other half of the rule: the splash would have asked whether to start over, so a dialog
    // there would mean that the key went to the wrong screen.
    EXPECT_TRUE(findAll(Director::getInstance()->getOutgoingScene(), "Dialog").empty());
    advance(0.5f);
    tap(worldPositionOf(static_cast<Dialog*>(open.front())->getNegativeButton()));
    // With the 0.5 s above this makes at least 1.5 s since the fade began, so it is over and the
    // next switch is accepted.
    advance(1.0f);

    // Entering the running screen again builds a new one and fades to it.
    GameController::getInstance()->enterHomeScene();
    EXPECT_TRUE(Director::getInstance()->isInTransition());
    // The old home screen still belongs to the outgoing scene during this fade, so its address
    // cannot have been reused and comparing the pointers is meaningful.
    EXPECT_NE(mainLayer(), home);
    EXPECT_EQ(mainLayerName(), "HomeScene");
}

TEST_F(HomeSceneTest, TheBackKeyAsksToQuitCancelGoesOnAndYesEnds)
{
    HomeScene* home = enterHome();
    ASSERT_NE(home, nullptr);
    advance(2.5f);
    KeypadDispatchCenter::getInstance()->keyBackClicked();
    auto open = findAll(home, "Dialog");
    ASSERT_EQ(open.size(), 1u);
    auto* dialog = static_cast<Dialog*>(open.front());
    EXPECT_EQ(dialog->getContentLabel()->getString(), "Are you sure you want to quit the game?");
    EXPECT_EQ(dialog->getLocalZOrder(), 9999);
    // A second press while the question is open must not stack another dialog on top.
    KeypadDispatchCenter::getInstance()->keyBackClicked();
    EXPECT_EQ(findAll(home, "Dialog").size(), 1u);
    advance(0.5f);

    tap(worldPositionOf(dialog->getNegativeButton()));
    advance(0.5f);
    EXPECT_TRUE(findAll(home, "Dialog").empty());
    EXPECT_EQ(mainLayer(), home);
    EXPECT_FALSE(Director::getInstance()->isEnded());
    // The pulse stood still while the dialog was open. Two samples 0.3 s apart differ only if it
    // has started again after the no.
    float scale = home->getPlayButton()->getScale();
    advance(0.3f);
    EXPECT_NE(home->getPlayButton()->getScale(), scale) << "still pulsing";
    EXPECT_TRUE(loopIsOn());

    KeypadDispatchCenter::getInstance()->keyBackClicked();
    // Looked up again because the first dialog is gone. That a second one opens also shows that
    // the cancelled question left nothing behind to block it.
    open = findAll(home, "Dialog");
    ASSERT_EQ(open.size(), 1u);
    advance(0.5f);
    tap(worldPositionOf(static_cast<Dialog*>(open.front())->getPositiveButton()));
    advance(0.5f);
    EXPECT_TRUE(Director::getInstance()->isEnded());
}

} // namespace

TEST_F(HomeSceneTest, PlayTappedAgainDuringTheFadeIsIgnoredOnceLoggedAndTheFadeRunsOn)
{
    HomeScene* home = enterHome();
    ASSERT_NE(home, nullptr);
    advance(1.5f);
    size_t mark = LogRing::mark();
    // Taken before the first tap, so that the later taps hit the same spot whatever the button
    // does during the fade.
    Vec2 play = worldPositionOf(home->getPlayButton());
    tap(play);
    ASSERT_TRUE(Director::getInstance()->isInTransition());
    engine::Scene* map = Director::getInstance()->getRunningScene();
    // Three rounds of 0.3 s stay within the 1.25 s fade. Each makes two attempts, a tap and a
    // direct call, and none of them may start a switch.
    for (int again = 0; again < 3; ++again) {
        advance(0.3f);
        tap(play);
        GameController::getInstance()->enterCareScene();
    }
    // Still the first fade, at 0.9 s of its 1.25 s, to the one map that was built.
    EXPECT_TRUE(Director::getInstance()->isInTransition());
    EXPECT_EQ(Director::getInstance()->getRunningScene(), map);
    EXPECT_EQ(mainLayerName(), "GameSelectLayer");
    EXPECT_EQ(LogRing::countSince(mark, "GameLayerBase::onEnter"), 1u) << "one screen built and entered";
    // The refusal is logged once for a fade, however many attempts follow. The tap comes before
    // the direct call, so the message is about the map and the name enterCareScene does not turn
    // up at all.
    EXPECT_EQ(LogRing::countSince(mark, "ignored: a scene switch is in progress"), 1u);
    EXPECT_FALSE(LogRing::containsSince(mark, "GameController::enterCareScene"));

    // Once the fade is over, switching works again (and is logged again when refused).
    advance(0.4f);
    ASSERT_FALSE(Director::getInstance()->isInTransition());
    mark = LogRing::mark();
    GameController::getInstance()->enterCareScene();
    // The switch on the line before has started a new fade, so this one is refused. That it is
    // logged shows that the limit of one message starts afresh with each fade.
    GameController::getInstance()->enterDressScene();
    EXPECT_EQ(mainLayerName(), "CareLayer");
    EXPECT_EQ(LogRing::countSince(mark, "GameController::enterDressScene ignored"), 1u);
}

TEST_F(HomeSceneTest, WhileTheSplashFadesOutTheHiddenPlayButtonTakesNoTouch)
{
    GameController::getInstance()->enterLoadingScene();
    // The splash hands over to home after 3 s, so the fade is about 0.1 s old here and the home
    // screen is still hidden.
    advance(3.1f);
    ASSERT_TRUE(Director::getInstance()->isInTransition());
    auto* home = dynamic_cast<HomeScene*>(mainLayer());
    ASSERT_NE(home, nullptr);
    Vec2 play = worldPositionOf(home->getPlayButton());
    size_t mark = LogRing::mark();
    advance(0.2f); // the splash is still on screen, the home screen below the black
    ASSERT_TRUE(Director::getInstance()->isHiddenByFade(Director::getInstance()->getRunningScene()));
    tap(play);
    EXPECT_FALSE(LogRing::containsSince(mark, "enterGameSelectScene")) << "not even asked for";
    // Shows that the button had already popped to nearly full height. The tap failed because the
    // screen was hidden, not because there was nothing yet to hit.
    EXPECT_GT(home->getPlayButton()->getScaleY(), 0.9f) << "the same spot a moment later is the play button";
    // About 1.5 s into the fade, so it is over. The mark is still the one from before the first
    // tap, and the same spot now leads to the map.
    advance(1.2f);
    tap(play);
    EXPECT_TRUE(LogRing::containsSince(mark, "GameController::enterGameSelectScene"));
}
