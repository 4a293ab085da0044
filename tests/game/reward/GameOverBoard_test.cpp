/*
 * Shows the reward board over a recording layer and checks its layout, its entrance, its hold on
 * touches and its buttons. The fixture gives a test a fresh director, the standard screen size and
 * one activity that is both the board's parent and its delegate. Time moves by drawing frames of
 * 1/60 s, and taps go through the touch dispatcher, so a test decides exactly how far the entrance
 * has come when a finger lands. Log marks and loaded sounds serve as evidence for steps that leave
 * nothing else to read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "Classes/Reward/GameOverBoard.h"
#include "Classes/Reward/GameOverBoardDelegate.h"
#include "Classes/util/STVisibleRect.h"
#include "Classes/util/SoundUtil.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/core/UserDefault.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItemSprite.h"
#include "support/EngineTestSupport.h"

namespace {

namespace fs = std::filesystem;
using engine::Director;
using engine::Vec2;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kDelay = 1.0f;
constexpr const char* kReward = "Dress/maozi/3.png";

// An activity's stand-in: hears the board's buttons and the touches that reach its own priority.
class Activity : public engine::Layer, public GameOverBoardDelegate {
public:
    static Activity* create(int priority)
    {
        auto* layer = new Activity();
        layer->init();
        layer->setTouchPriority(priority);
        // Both stand-ins of a test hear every touch that gets past the board.
        layer->setSwallowsTouches(false);
        layer->setTouchEnabled(true);
        // The new layer belongs to the autorelease pool, so a caller has to add it to a node
        // before the pool is emptied.
        layer->autorelease();
        return layer;
    }

    // Claims the touch after counting it. As the layer doesn't swallow, a second one behind it
    // counts the same touch too.
    bool touchBegan(engine::Touch*) override
    {
        ++touches;
        return true;
    }
    void didClickItem(int tag) override
    {
        clicked.push_back(tag);
        // Looks for the board during the callback itself, which tells whether it was detached
        // before the delegate heard of the click. A check after the tap couldn't show that order.
        boardGoneWhenTold = getChildByTag(kBoardTag) == nullptr;
    }

    static constexpr int kBoardTag = 77;

    int touches = 0;
    std::vector<int> clicked;
    bool boardGoneWhenTold = false;
};

class GameOverBoardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process id in the name keeps test processes that run side by side from sharing one
        // settings file.
        s_dir = fs::temp_directory_path() / ("mellivo-board-" + std::to_string(getpid()));
        fs::create_directories(s_dir);
        engine::FileUtils::getInstance()->setAssetRoot(MELLIVO_ASSET_DIR);
        engine::FileUtils::getInstance()->setWritablePath(s_dir.string());
        engine::UserDefault::getInstance()->resetForPath((s_dir / "UserDefault.sqlite").string());
    }

    static void TearDownTestSuite()
    {
        engine::test::resetDirector();
        SoundUtil::purgeInstance();
        engine::AudioEngine::getInstance()->end();
        engine::UserDefault::getInstance()->resetForPath("");
        fs::remove_all(s_dir);
    }

    void SetUp() override
    {
        ASSERT_TRUE(engine::test::ensureGL(1024, 768)) << "no offscreen GL context";
        engine::test::resetDirector();
        Director* director = Director::getInstance();
        director->setFrameSize(1024, 768);
        director->setDesignResolutionSize(1024, 768);
        // The visible rectangle is shared static state and the wide-screen test changes it, so it
        // is put back to 1024 by 768 for the next test.
        namespaceST::STVisibleRect::setupVisibleRect(engine::Size(1024, 768), engine::Size(1024, 768));
        srand48(7);
        engine::Scene* scene = engine::Scene::create();
        m_activity = Activity::create(0);
        scene->addChild(m_activity);
        director->runWithScene(scene);
        // One frame, so that the scene is running and its activity on stage before a test shows a
        // board or taps.
        advance(kFrame);
    }

    void TearDown() override { engine::test::resetDirector(); }

    // The board of the reward, shown over the activity as an activity does it.
    GameOverBoard* show(const std::string& reward = kReward, float delay = kDelay, bool withDelegate = true)
    {
        GameOverBoard* board = GameOverBoard::createWithRewardItemName(reward);
        EXPECT_NE(board, nullptr);
        board->setLocalZOrder(3);
        // The tag is how the activity finds the board again when it is told of a click.
        board->setTag(Activity::kBoardTag);
        board->setDelegate(withDelegate ? m_activity : nullptr);
        // Comes last, so z-order, tag and delegate are in place when the board joins the activity.
        // After this the parent keeps the board alive; tests that look at it once it has closed
        // hold a RefPtr of their own.
        board->showInNode(m_activity, delay);
        return board;
    }

    static void advance(float seconds)
    {
        // Rounds to the nearest frame: 2.1 s becomes 126 frames even if the float quotient falls
        // slightly below.
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i) {
            Director::getInstance()->drawFrame(kFrame);
        }
    }

    static void tap(const Vec2& point)
    {
        // Lives across calls, so successive taps get different ids and can't be taken for one
        // touch.
        static int s_id = 1;
        engine::RefPtr<engine::Touch> touch(new engine::Touch(s_id++, point));
        touch->release();
        engine::TouchDispatcher::getInstance()->touchesBegan({touch.get()});
        // A frame passes with the finger down but none after the lift. Checks right after a tap
        // therefore see what the touch events did by themselves, without help from a later frame.
        Director::getInstance()->drawFrame(kFrame);
        engine::TouchDispatcher::getInstance()->touchesEnded({touch.get()});
    }

    static Vec2 worldOf(const engine::Node* node)
    {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }

    // Stars are children of the board picture, tagged upwards from kStarTag. Null means that the
    // star hasn't been put out yet.
    static engine::Node* star(GameOverBoard* board, int i)
    {
        return board->getBoardSprite()->getChildByTag(GameOverBoard::kStarTag + i);
    }

    // Looks at direct children by class name, so sparkles on a star aren't counted for the board
    // or for another star.
    static size_t particlesOn(const engine::Node* node)
    {
        size_t count = 0;
        for (const engine::Node* child : node->getChildren()) {
            count += child->getClassName() == "ParticleSystem" ? 1 : 0;
        }
        return count;
    }

    static fs::path s_dir;
    Activity* m_activity = nullptr;
};

fs::path GameOverBoardTest::s_dir;

TEST_F(GameOverBoardTest, BuildsHiddenWithTheBoardAboveCentreAndTheButtonsOnItsLowerEdge)
{
    // This board isn't added to a node, so the RefPtr is what keeps it alive through the test.
    engine::RefPtr<GameOverBoard> board(GameOverBoard::createWithRewardItemName(kReward));
    ASSERT_NE(board.get(), nullptr);
    EXPECT_EQ(board->getRewardName(), kReward);

    const std::vector<engine::Node*>& children = board->getChildren();
    ASSERT_EQ(children.size(), 3u);
    // The order of the children is also the drawing order at equal z: shade at the back, then the
    // picture, then the buttons.
    EXPECT_EQ(children[0], board->getShade());
    EXPECT_EQ(children[1], board->getBoardSprite());
    EXPECT_EQ(children[2], board->getButtonLayer());
    EXPECT_EQ(board->getShade()->getOpacity(), 0);
    EXPECT_EQ(board->getShade()->getContentSize(), engine::Size(1024, 768));
    EXPECT_EQ(board->getBoardSprite()->getPosition(), Vec2(512, 484));
    EXPECT_EQ(board->getBoardSprite()->getScale(), 0.0f);
    EXPECT_EQ(board->getButtonLayer()->getScale(), 0.0f);
    EXPECT_EQ(board->getPlayAgainButton()->getTag(), GameOverBoard::kPlayAgainTag);
    EXPECT_EQ(board->getNextButton()->getTag(), GameOverBoard::kNextTag);
    EXPECT_EQ(board->getPlayAgainButton()->getParent()->getPosition(), Vec2(0, 0));

    // At full size the buttons sit on the picture's lower edge: (180, 0) and (465, 0) on the board.
    board->getBoardSprite()->setScale(1.0f);
    // A scale of zero has no inverse, so points can't be converted into the board's space until
    // both parts are brought to full size.
    board->getButtonLayer()->setScale(1.0f);
    const Vec2 playAgain = board->getBoardSprite()->convertToNodeSpace(worldOf(board->getPlayAgainButton()));
    const Vec2 next = board->getBoardSprite()->convertToNodeSpace(worldOf(board->getNextButton()));
    EXPECT_NEAR(playAgain.x, 180, 0.01);
    EXPECT_NEAR(playAgain.y, 0, 0.01);
    EXPECT_NEAR(next.x, 465, 0.01);
    EXPECT_NEAR(next.y, 0, 0.01);
}

TEST_F(GameOverBoardTest, OnAWideScreenTheShadeCoversEverythingAndTheBoardStaysCentred)
{
    Director* director = Director::getInstance();
    // The visible rectangle comes first, because the layout size handed to the director below is
    // read from it.
    namespaceST::STVisibleRect::setupVisibleRect(engine::Size(1920, 1080), engine::Size(1024, 768));
    const engine::Size& layout = namespaceST::STVisibleRect::getRealDesignSize();
    director->setFrameSize(1920, 1080);
    director->setDesignResolutionSize(layout.width, layout.height, engine::ResolutionPolicy::NoBorder);

    engine::RefPtr<GameOverBoard> board(GameOverBoard::createWithRewardItemName(kReward));
    const Vec2& offset = namespaceST::STVisibleRect::getDesignOffset();
    EXPECT_EQ(board->getShade()->getContentSize(), layout);
    // The board's place is the standard one of (512, 484) moved by the design offset on both axes,
    // which keeps it centred on the larger layout.
    EXPECT_NEAR(board->getBoardSprite()->getPositionX(), 512 + offset.x, 0.01);
    EXPECT_NEAR(board->getBoardSprite()->getPositionY(), 484 + offset.y, 0.01);
    board->getBoardSprite()->setScale(1.0f);
    board->getButtonLayer()->setScale(1.0f);
    const Vec2 next = board->getBoardSprite()->convertToNodeSpace(worldOf(board->getNextButton()));
    EXPECT_NEAR(next.x, 465, 0.01);
    EXPECT_NEAR(next.y, 0, 0.01);
}

TEST_F(GameOverBoardTest, EntranceFollowsTheTimeline)
{
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // An effect left loaded by an earlier test would look as if the board had just played it, so
    // the sounds are unloaded before the board is shown.
    audio->unloadEffect("Sounds/40_reward.mp3");
    audio->unloadEffect("Sounds/31_rightflower.mp3");
    size_t mark = engine::LogRing::mark();
    GameOverBoard* board = show();
    EXPECT_EQ(board->getParent(), m_activity);
    EXPECT_EQ(board->getLocalZOrder(), 3);
    engine::Node* sprite = board->getBoardSprite();
    // Frames are counted from the show so that the checkpoints do not drift.
    long frames = 0;
    // Runs forward to a moment counted from the show: until(1.35) stops at frame 81. A moment
    // already past draws nothing, so the checkpoints have to be visited in order of time.
    auto until = [&](float when) {
        const long target = std::lround(when / kFrame);
        for (; frames < target; ++frames) {
            Director::getInstance()->drawFrame(kFrame);
        }
    };

    until(0.2f);
    EXPECT_GT(board->getShade()->getOpacity(), 20);
    EXPECT_LT(board->getShade()->getOpacity(), 80);
    until(0.5f);
    EXPECT_EQ(board->getShade()->getOpacity(), 100);
    // Three frames before the delay ends the board is still at zero and no star exists, although
    // the shade has long finished.
    until(kDelay - 0.05f);
    EXPECT_EQ(sprite->getScale(), 0.0f);
    EXPECT_EQ(star(board, 0), nullptr);
    // Without an audio device nothing gets loaded, so the sound checks are left out there.
    if (audio->isAudioAvailable()) {
        EXPECT_FALSE(audio->isEffectLoaded("Sounds/40_reward.mp3"));
    }

    // The picture and the buttons shoot past full size to about 1.2 at 0.35 s and settle at 1 by
    // 0.5 s. They have to keep the same scale, or the buttons would drift off the picture's edge.
    until(kDelay + 0.35f);
    EXPECT_NEAR(sprite->getScale(), 1.2f, 0.02f);
    EXPECT_NEAR(board->getButtonLayer()->getScale(), 1.2f, 0.02f);
    if (audio->isAudioAvailable()) {
        EXPECT_TRUE(audio->isEffectLoaded("Sounds/40_reward.mp3"));
    }
    // All three stars are out, the later ones still waiting at nothing.
    for (int i = 0; i < GameOverBoard::kStarCount; ++i) {
        ASSERT_NE(star(board, i), nullptr) << i;
    }
    EXPECT_GT(star(board, 0)->getScale(), 0.3f);
    EXPECT_EQ(star(board, 1)->getScale(), 0.0f);
    EXPECT_EQ(star(board, 2)->getScale(), 0.0f);
    // A waiting star already stands at its final place; growth alone brings it into view.
    EXPECT_EQ(star(board, 1)->getPosition(), Vec2(323, 450));

    until(kDelay + 0.5f);
    EXPECT_FLOAT_EQ(sprite->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(board->getButtonLayer()->getScale(), 1.0f);

    const struct {
        Vec2 place;
        float rotation;
    } stars[] = {{Vec2(201, 400), -15.0f}, {Vec2(323, 450), 0.0f}, {Vec2(440, 400), 15.0f}};
    // Star i starts 0.75 s after the one before it, so star 2 starts at 1 + 1.5 = 2.5 s. The
    // moment passed in picks the stage to check: before 0.75 s larger than full size without
    // sparkles, before 0.9 s with one sparkle, later settled in size, place and angle.
    auto checkStar = [&](int i, float fromStart) {
        engine::Node* s = star(board, i);
        const float start = kDelay + 0.75f * static_cast<float>(i);
        until(start + fromStart);
        if (fromStart < 0.75f) {
            EXPECT_GT(s->getScale(), 1.0f) << i;
            EXPECT_EQ(particlesOn(s), 0u) << "star " << i << " sparkles too soon";
        } else if (fromStart < 0.9f) {
            EXPECT_EQ(particlesOn(s), 1u) << i;
        } else {
            EXPECT_FLOAT_EQ(s->getScale(), 1.0f) << i;
            EXPECT_EQ(s->getPosition(), stars[i].place) << i;
            // Takes whole turns out of the angle. A first star resting at 345 degrees counts as
            // -15: 345 + 15 + 720 = 1080, which leaves a remainder of 0.
            EXPECT_NEAR(std::fmod(s->getRotation() - stars[i].rotation + 720.0f, 360.0f), 0.0f, 0.01f) << i;
        }
    };
    // The last star is left for later, because its checkpoints lie after the gift's arrival and
    // until() can't go back.
    for (int i = 0; i < 2; ++i) {
        for (float fromStart : {0.7f, 0.8f, 0.95f}) {
            checkStar(i, fromStart);
        }
    }

    // The gift comes while the last star is still growing.
    until(kDelay + 1.95f);
    // The two looks at 1.95 s and 2.05 s after the delay pin the gift's arrival to about 2 s, half
    // a second after the last star began. The log line with the reward's name has to appear in the
    // same gap.
    EXPECT_EQ(sprite->getChildByTag(GameOverBoard::kGiftTag), nullptr);
    EXPECT_FALSE(engine::LogRing::containsSince(mark, "m_sRewardName = "));
    until(kDelay + 2.05f);
    engine::Node* gift = sprite->getChildByTag(GameOverBoard::kGiftTag);
    ASSERT_NE(gift, nullptr);
    EXPECT_TRUE(engine::LogRing::containsSince(mark, std::string("m_sRewardName = ") + kReward));
    EXPECT_EQ(gift->getPosition(), Vec2(325, 132));
    EXPECT_LT(gift->getScale(), 0.1f);
    for (float fromStart : {0.7f, 0.8f, 0.95f}) {
        checkStar(2, fromStart);
    }

    // Grown to 0.75 in 0.75 s, then two turns over in 2 s: edge-on at a quarter, mirrored at half.
    until(kDelay + 2.75f);
    // Arrival at 2 s plus 0.75 s of growth gives the 2.75 s used as the base for the turning
    // checks below.
    EXPECT_NEAR(gift->getScale(), 0.75f, 0.01f);
    until(kDelay + 2.75f + 0.5f);
    // Two turns in 2 s are 360 degrees a second, or 6 a frame, so the tolerance of 3 is half a
    // frame. The absolute value leaves the direction of turning open.
    EXPECT_NEAR(std::fabs(gift->getTurnAroundVertical()), 180.0f, 3.0f);
    until(kDelay + 2.75f + 1.0f);
    EXPECT_NEAR(std::fabs(gift->getTurnAroundVertical()), 360.0f, 3.0f);
    // The gift's sparkle marks the end of the turning: still absent halfway through, present once
    // both turns are done.
    EXPECT_EQ(particlesOn(gift), 0u);
    until(kDelay + 2.75f + 2.05f);
    EXPECT_NEAR(std::fmod(std::fabs(gift->getTurnAroundVertical()), 360.0f), 0.0f, 0.01f);
    EXPECT_EQ(particlesOn(gift), 1u);
    EXPECT_EQ(board->getParent(), m_activity) << "the board waits for a button";
}

TEST_F(GameOverBoardTest, BlocksTouchesBeneathFromTheMomentItIsAdded)
{
    engine::Scene* scene = Director::getInstance()->getRunningScene();
    // One handler just behind the board's priority, one at a touch item's.
    Activity* close = Activity::create(GameOverBoard::kTouchPriority + 1);
    scene->addChild(close);
    advance(kFrame);
    tap(Vec2(300, 300));
    // Shows that both layers hear a tap while no board is up. Without this, counts that stay the
    // same later would prove nothing.
    ASSERT_EQ(m_activity->touches, 1);
    ASSERT_EQ(close->touches, 1);

    GameOverBoard* board = show();
    // During the delay: everywhere, including where the hidden buttons would collapse to.
    for (Vec2 point : {Vec2(300, 300), Vec2(10, 10), Vec2(512, 384), Vec2(692, 234)}) {
        tap(point);
    }
    advance(kDelay + 3.0f);
    // On the board and beside it once it is up.
    tap(Vec2(512, 484));
    tap(Vec2(20, 740));
    // Both counts are still the 1 from the tap before the show, so none of the taps during the
    // delay or over the finished board got through.
    EXPECT_EQ(m_activity->touches, 1);
    EXPECT_EQ(close->touches, 1);
    EXPECT_TRUE(m_activity->clicked.empty()) << "a hidden button took a tap";

    board->disappear();
    // Tapped without a frame in between, so the board has to give up its touches at once when it
    // disappears.
    tap(Vec2(300, 300));
    EXPECT_EQ(m_activity->touches, 2);
    EXPECT_EQ(close->touches, 2);
}

TEST_F(GameOverBoardTest, ButtonsReportTheirTagAndCloseTheBoard)
{
    const struct {
        bool next;
        int tag;
    } cases[] = {{false, GameOverBoard::kPlayAgainTag}, {true, GameOverBoard::kNextTag}};
    for (const auto& c : cases) {
        m_activity->clicked.clear();
        // Holds the board past its own removal; the checks on its parent and registration need a
        // living object.
        engine::RefPtr<GameOverBoard> board(show());
        // Half a second after the delay the buttons have reached full size, so their world
        // position is where they are drawn.
        advance(kDelay + 0.5f);
        engine::MenuItemSprite* button = c.next ? board->getNextButton() : board->getPlayAgainButton();
        tap(worldOf(button));
        EXPECT_EQ(m_activity->clicked, std::vector<int>{c.tag});
        EXPECT_TRUE(m_activity->boardGoneWhenTold) << c.tag;
        EXPECT_EQ(board->getParent(), nullptr) << "the board stays after " << c.tag;
        EXPECT_FALSE(board->isRunning());
        // A board that stayed registered after leaving would go on taking touches meant for the
        // activity.
        EXPECT_FALSE(engine::TouchDispatcher::getInstance()->isRegistered(board.get()));

        // The activity takes touches again.
        const int before = m_activity->touches;
        // Measured against the count just before, since the activity lives on through both cases
        // and its total keeps growing.
        tap(Vec2(300, 300));
        EXPECT_EQ(m_activity->touches, before + 1);
    }
}

TEST_F(GameOverBoardTest, ClosesWithoutADelegate)
{
    engine::RefPtr<GameOverBoard> board(show(kReward, 2.0f, false));
    // The show was given a delay of 2 s, so 2.5 s is again the moment when the buttons have
    // settled.
    advance(2.5f);
    tap(worldOf(board->getNextButton()));
    EXPECT_EQ(board->getParent(), nullptr);
    // The activity is still the parent but wasn't set as delegate, so closing must not reach it.
    EXPECT_TRUE(m_activity->clicked.empty());
}

TEST_F(GameOverBoardTest, ShowsTheRewardPictureOrTheCup)
{
    const struct {
        const char* reward;
        bool missing;
    } cases[] = {
        {"Work/color/13.png", false},
        {"Fun/award_cup.png", false},
        {"Dress/maozi/99.png", true},
    };
    for (const auto& c : cases) {
        size_t mark = engine::LogRing::mark();
        engine::RefPtr<GameOverBoard> board(show(c.reward, 0.0f));
        // With no delay the gift arrives at about 2 s, and 2.1 s finds it shortly afterwards,
        // still growing.
        advance(2.1f);
        auto* gift = dynamic_cast<engine::Sprite*>(board->getBoardSprite()->getChildByTag(GameOverBoard::kGiftTag));
        ASSERT_NE(gift, nullptr) << c.reward;
        // A sprite made from the expected file shares its texture with the gift, so comparing
        // pointers identifies the picture. For a reward whose picture is missing the expected file
        // is the cup.
        engine::RefPtr<engine::Sprite> expected(engine::Sprite::create(c.missing ? "Fun/award_cup.png" : c.reward));
        ASSERT_NE(expected.get(), nullptr);
        EXPECT_EQ(gift->getTexture(), expected->getTexture()) << c.reward;
        EXPECT_EQ(engine::LogRing::containsSince(mark, "no picture for"), c.missing) << c.reward;
        // Closed before the next round, so boards don't pile up on the activity under the same
        // tag.
        board->disappear();
    }
}

TEST_F(GameOverBoardTest, ShowingTwiceOrNowhereIsRefused)
{
    engine::RefPtr<GameOverBoard> board(GameOverBoard::createWithRewardItemName(kReward));
    size_t mark = engine::LogRing::mark();
    // A refused call without a node must not use up the board's one showing: the call with the
    // activity that follows still works.
    board->showInNode(nullptr, 1.0f);
    EXPECT_EQ(board->getParent(), nullptr);
    board->showInNode(m_activity, 1.0f);
    board->showInNode(Director::getInstance()->getRunningScene(), 1.0f);
    // The third call, with the scene as node, leaves the board where it was instead of moving it
    // to a new parent.
    EXPECT_EQ(board->getParent(), m_activity);
    EXPECT_TRUE(engine::LogRing::containsSince(mark, "GameOverBoard::showInNode==>no node"));
    EXPECT_TRUE(engine::LogRing::containsSince(mark, "GameOverBoard::showInNode==>the board is shown already"));
}

} // namespace
