/*
 * Drives the six treatment tools through simulated touches and checks their fading, sounds,
 * animation, particles, trail and finish. A test calls treat() first, which builds marks, tool and
 * handler and ties them to one Patient that counts start and done reports. Touches then begin at
 * kHome, jump to the mark with grabOntoMark() and stay there with rub(), while advance() runs the
 * clock so that fades, the way home and the final shrinking can happen. Tests that loop over
 * several kinds take the old nodes off the stage before the next treat().
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Tools/EyeBloodHandler.h"
#include "Classes/Tools/IceBagHandler.h"
#include "Classes/Tools/NailHandler.h"
#include "Classes/Tools/NetHandler.h"
#include "Classes/Tools/PaperHandler.h"
#include "Classes/Tools/WingHandler.h"
#include "engine/base/Log.h"
#include "engine/input/TouchDispatcher.h"
#include "support/KitTestSupport.h"

namespace {

using engine::LogRing;
using engine::Touch;
using engine::Vec2;

constexpr const char* kMark = "Rescue/hongxuesi.png"; // 90 x 90
// Serves as both the tool's position and its start location, so "back home" can be checked by
// plain equality.
constexpr Vec2 kHome{100, 100};
constexpr Vec2 kMarkAt{400, 300};

// The patient layer's side: one object that plays every handler's delegate.
struct Patient : NailHandlerDelegate,
                 PaperHandlerDelegate,
                 NetHandlerDelegate,
                 WingHandlerDelegate,
                 EyeBloodHandlerDelegate,
                 IceBagHandlerDelegate {
    void toolsDidStartWork() override { ++started; }
    void toolsDidWorkDone() override { ++done; }
    int started = 0;
    int done = 0;
};

// Four kinds share the default picture. Nail and Net get their own because they are the kinds
// whose animation action is expected in the table of the first test.
const char* toolPictureOf(ToolKind kind)
{
    switch (kind) {
    case ToolKind::Nail:
        return "Rescue/jiazi_1.png";
    case ToolKind::Net:
        return "Rescue/jiandao_1.png";
    default:
        return "Rescue/zhijin.png";
    }
}

// Each kind is set up through its own typed delegate interface, as a patient layer does.
template<typename Handler>
std::unique_ptr<ToolHandler> made(Patient* patient)
{
    auto handler = std::make_unique<Handler>();
    // Has to happen while the concrete type is still known: Patient* converts implicitly to the
    // delegate base this handler takes, and the caller only gets a ToolHandler.
    handler->setDelegate(patient);
    return handler;
}

std::unique_ptr<ToolHandler> makeHandler(ToolKind kind, Patient* patient)
{
    switch (kind) {
    case ToolKind::Nail:
        return made<NailHandler>(patient);
    case ToolKind::Paper:
        return made<PaperHandler>(patient);
    case ToolKind::Net:
        return made<NetHandler>(patient);
    case ToolKind::Wing:
        return made<WingHandler>(patient);
    case ToolKind::EyeBlood:
        return made<EyeBloodHandler>(patient);
    case ToolKind::IceBag:
        return made<IceBagHandler>(patient);
    }
    // Reached only by a value outside the six cases. treat() uses the result at once, so a new
    // kind needs its own case above.
    return nullptr;
}

class ToolHandlerTest : public engine::test::StageTest {
protected:
    // Lays out what a patient layer does: overlays, then the tool, then the handler.
    void treat(ToolKind kind, int overlays = 1)
    {
        std::vector<FadeSprite*> marks;
        for (int i = 0; i < overlays; ++i) {
            FadeSprite* mark = FadeSprite::create(kMark, kFadeSpriteTypeFadeOut);
            // With the anchor at 0,0 the position is the lower left corner, so the first 90 x 90
            // mark covers x 400 to 490 and y 300 to 390.
            mark->setAnchorPoint({0, 0});
            // Three overlays stand at x 400, 600 and 800, leaving gaps of 110, so moving the tool
            // by 200 goes from one mark to the same spot on the next.
            mark->setPosition(kMarkAt + Vec2(200.0f * static_cast<float>(i), 0));
            stage->addChild(mark);
            marks.push_back(mark);
        }
        tool = TargetRectMoveItem::create(toolPictureOf(kind));
        tool->setAnchorPoint({0, 0});
        tool->setTouchable(true);
        // The working area is the 20 x 20 square at the tool's own lower left corner; the
        // picture's size plays no part in the distances used by the tests.
        tool->setActionRectLocal(engine::Rect(0, 0, 20, 20));
        tool->setTouchEndHandleType(kTouchEndHandleBackToStart);
        tool->setPosition(kHome);
        tool->setStartLocation(kHome);
        stage->addChild(tool);
        // This destroys the handler of an earlier pass. Its marks were given a raw pointer to it,
        // which is why loops clear the stage before they come back here.
        handler = makeHandler(kind, &patient);
        handler->init(tool, marks);
        // The handler hears from the marks when a fade is over, and that report is what leads to
        // the done count.
        for (FadeSprite* mark : marks) {
            mark->setDelegate(handler.get());
        }
        // Needs at least one overlay, as front() of an empty vector is undefined.
        overlay = marks.front();
    }
    // Grabs the tool at home and puts its working area on the first mark (one in-target event).
    Touch* grabOntoMark()
    {
        Touch* touch = began(kHome + Vec2(10, 10));
        // Moves by (305, 205), which puts the tool at (405, 305) and its working area at x 405 to
        // 425, y 305 to 325, inside the mark.
        moveBy(touch, kMarkAt - kHome + Vec2(5, 5));
        return touch;
    }
    // Small strokes to and fro on the mark, one in-target event each.
    void rub(Touch* touch, int strokes)
    {
        for (int i = 0; i < strokes; ++i) {
            // Even strokes go right and odd ones back, so the tool swings between x 405 and 410
            // and stays on the mark. The direction starts anew with each call: repeated calls with
            // one stroke all go right.
            moveBy(touch, {i % 2 == 0 ? 5.0f : -5.0f, 0});
        }
    }
    bool claimed(Touch* touch) { return engine::TouchDispatcher::getInstance()->isTouchClaimedBy(tool, touch); }

    // Declared before handler and so destroyed after it, which keeps the handler's delegate
    // pointer valid for the handler's whole life.
    Patient patient;
    std::unique_ptr<ToolHandler> handler;
    TargetRectMoveItem* tool = nullptr;
    FadeSprite* overlay = nullptr;
};

TEST_F(ToolHandlerTest, EachKindFadesAndSoundsByItsOwnNumbers)
{
    // step is the opacity lost per good coin, with 255 taking the whole mark at once. A sound
    // plays when a draw from 0 to 99 is at least chanceFrom: 95 means 5 draws in 100, 99 means
    // one. animation tells whether the tool runs its tagged action over the mark.
    const struct {
        ToolKind kind;
        unsigned int step;
        const char* sound;
        int chanceFrom;
        bool animation;
    } cases[] = {
        {ToolKind::Nail, 255, nullptr, 100, true},
        {ToolKind::Net, 2, "Sounds/34_scissor.mp3", 95, true},
        {ToolKind::Paper, 2, "Sounds/41_paper.mp3", 95, false},
        {ToolKind::Wing, 4, "Sounds/45_unguent.mp3", 95, false},
        {ToolKind::EyeBlood, 2, "Sounds/38_eyedrop.mp3", 99, false},
        {ToolKind::IceBag, 4, "Sounds/43_icebag.mp3", 99, false},
    };
    // One event from grabOntoMark() plus 199 strokes.
    constexpr int kEvents = 1 + 199;
    constexpr long kSeed = 20261222;
    for (const auto& c : cases) {
        SCOPED_TRACE(ToolHandler::rowOf(c.kind).className);
        treat(c.kind);
        const size_t mark = LogRing::mark();
        // Seeded after treat(), so draws made during set-up cannot shift the sequence that is
        // replayed below.
        srand48(kSeed);
        Touch* touch = grabOntoMark();
        rub(touch, kEvents - 1);
        EXPECT_EQ(tool->getActionByTag(ToolHandler::kToolAnimationTag) != nullptr, c.animation);

        // The same draws again: the fade coin first, then the sound, per in-target event.
        srand48(kSeed);
        int fades = 0;
        size_t sounds = 0;
        for (int i = 0; i < kEvents; ++i) {
            // The short circuit matters: a step of 255 draws no coin, and an extra draw here would
            // put the replay out of step with the handler.
            const bool odd = c.step == 255 || lrand48() % 2 == 1;
            fades += odd ? 1 : 0;
            if (c.sound != nullptr && lrand48() % 100 >= c.chanceFrom) {
                ++sounds;
            }
        }
        // The clamp is needed for a step of 4: 64 good coins already take 256, and 200 events
        // bring about 100 of them.
        EXPECT_EQ(overlay->getOpacity(), std::max(0, 255 - static_cast<int>(c.step) * fades));
        const std::string soundLine = std::string(ToolHandler::rowOf(c.kind).className) + "==>sound";
        EXPECT_EQ(LogRing::countSince(mark, soundLine), sounds);
        // Only Nail logs this, and a single time for 200 events, so an emptied mark must not start
        // the action again.
        EXPECT_EQ(LogRing::countSince(mark, "olItem->runAction(lAction);"), c.kind == ToolKind::Nail ? 1u : 0u);

        ended(touch);
        EXPECT_EQ(tool->getActionByTag(ToolHandler::kToolAnimationTag), nullptr);
        // The start is reported on letting go over the mark, not on grabbing.
        EXPECT_EQ(patient.started, 1);
        advance(0.25f);
        tool->removeFromParent();
        overlay->removeFromParent();
        // Resets the counts in place, so the address given to the handlers stays the same.
        patient = Patient();
    }
}

TEST_F(ToolHandlerTest, ScissorsCutOnlyWhileTheBladesAreOverTheNet)
{
    treat(ToolKind::Net);
    Touch* touch = grabOntoMark();
    // A second without any touch event: the cutting must go on while the finger rests.
    advance(1.0f);
    EXPECT_NE(tool->getActionByTag(ToolHandler::kToolAnimationTag), nullptr);
    const size_t mark = LogRing::mark();
    // Lifts the working area to y 455, well above the mark's top edge at 390.
    moveBy(touch, {0, 150});
    EXPECT_TRUE(LogRing::containsSince(mark, "NetHandler::itemDidMoveOutTargetRect==>index=0"));
    EXPECT_EQ(tool->getActionByTag(ToolHandler::kToolAnimationTag), nullptr);
    moveBy(touch, {0, -150});
    EXPECT_NE(tool->getActionByTag(ToolHandler::kToolAnimationTag), nullptr);
    ended(touch);
}

TEST_F(ToolHandlerTest, LettingGoOverTheMarkOrBesideItOnlySendsTheToolHome)
{
    treat(ToolKind::Paper);
    const size_t mark = LogRing::mark();
    Touch* touch = grabOntoMark();
    // A single event takes at most 2 from 255, so the mark is far from finished when the tool is
    // let go.
    ended(touch);
    EXPECT_TRUE(LogRing::containsSince(mark, "PaperHandler::itemDidEndedInTargetRect==>index=0"));
    EXPECT_EQ(handler->getCurrentTouch(), nullptr);
    advance(0.25f);
    EXPECT_EQ(tool->getPosition(), kHome);
    EXPECT_EQ(patient.started, 1);
    touch = began(kHome + Vec2(10, 10), 2);
    // Takes the tool to (600, 500), clear of the mark, so this release adds no start report.
    moveBy(touch, {500, 400});
    ended(touch);
    advance(0.25f);
    EXPECT_EQ(tool->getPosition(), kHome);
    EXPECT_EQ(patient.started, 1);
    EXPECT_EQ(patient.done, 0);
    // A finished tool shrinks to nothing; full size shows that this ending was not run.
    EXPECT_EQ(tool->getScale(), 1.0f);
}

TEST_F(ToolHandlerTest, DoneWhileTheFingerIsDownSendsTheToolHomeAndDropsTheDrag)
{
    treat(ToolKind::IceBag);
    overlay->updateFade(251); // 4 left: one good coin finishes it
    Touch* touch = grabOntoMark();
    // The coin is random, so the bound only keeps a handler that never fades from looping for
    // ever.
    for (int i = 0; i < 64 && overlay->getOpacity() > 0; ++i) {
        rub(touch, 1);
    }
    ASSERT_EQ(overlay->getOpacity(), 0);
    // Opacity 0 is not yet done: the report comes some time later, within this wait.
    advance(0.75f);
    EXPECT_EQ(patient.done, 1);
    EXPECT_EQ(tool->getState(), kMovableItemStateBacking);
    // The claim has to go although the finger is still down, or further moves would drag the tool
    // off its way home.
    EXPECT_FALSE(claimed(touch));
    EXPECT_EQ(handler->getCurrentTouch(), nullptr);
    // The finger goes on moving and lifts: nobody hears it.
    rub(touch, 5);
    ended(touch);
    advance(0.2f);
    EXPECT_EQ(tool->getPosition(), kHome);
    EXPECT_EQ(tool->getTargetNode(0), nullptr);
    advance(0.8f);
    EXPECT_NEAR(tool->getScale(), 0.0f, 1e-4f);
    EXPECT_EQ(patient.done, 1);
    // No start is counted because the drag was dropped before the finger could let go over the
    // mark.
    EXPECT_EQ(patient.started, 0);
}

TEST_F(ToolHandlerTest, DoneAfterTheFingerLiftedReturnsInPlaceAndSpinsAway)
{
    treat(ToolKind::Wing);
    overlay->updateFade(251);
    Touch* touch = grabOntoMark();
    for (int i = 0; i < 64 && overlay->getOpacity() > 0; ++i) {
        rub(touch, 1);
    }
    ASSERT_EQ(overlay->getOpacity(), 0);
    // Lifts in the gap between opacity 0 and the report, so the tool goes home first and done
    // arrives when it is already there.
    ended(touch);
    advance(0.25f);
    EXPECT_EQ(tool->getPosition(), kHome);
    EXPECT_EQ(patient.done, 0);
    const size_t mark = LogRing::mark();
    advance(0.5f);
    EXPECT_EQ(patient.done, 1);
    // The return is started again at home; it leads nowhere but comes before the shrinking.
    EXPECT_TRUE(LogRing::containsSince(mark, "MovableItem::backToStartLocation start"));
    advance(0.2f);
    EXPECT_EQ(tool->getPosition(), kHome);
    advance(0.8f);
    EXPECT_NEAR(tool->getScale(), 0.0f, 1e-4f);
    EXPECT_EQ(patient.done, 1);
}

TEST_F(ToolHandlerTest, TweezersPickEachMarkAtOnceAndFinishWithTheLast)
{
    treat(ToolKind::Nail, 3);
    const size_t mark = LogRing::mark();
    Touch* touch = grabOntoMark();
    EXPECT_EQ(overlay->getOpacity(), 0); // vanished at the first touch
    advance(0.75f);
    EXPECT_EQ(tool->getTargetCount(), 2);
    EXPECT_EQ(patient.done, 0);
    for (int next = 1; next < 3; ++next) {
        moveBy(touch, {200, 0});
        advance(0.75f);
        // The count goes 3, 2, 1, 0: one target less per mark, and done only with the last.
        EXPECT_EQ(tool->getTargetCount(), 2 - next);
    }
    EXPECT_EQ(patient.done, 1);
    EXPECT_FALSE(claimed(touch));
    EXPECT_EQ(tool->getState(), kMovableItemStateBacking);
    EXPECT_EQ(LogRing::countSince(mark, "removeTargetRect-> "), 3u);
    ended(touch);
    advance(1.0f);
    EXPECT_EQ(tool->getPosition(), kHome);
    EXPECT_NEAR(tool->getScale(), 0.0f, 1e-4f);
    EXPECT_EQ(patient.done, 1);
}

TEST_F(ToolHandlerTest, ALateSecondReportDoesNotFinishTwice)
{
    for (ToolKind kind : {ToolKind::Paper, ToolKind::Nail}) {
        treat(kind);
        // Empties the mark without a touch, so done here comes from the fade report alone.
        overlay->updateFade(255);
        advance(0.75f);
        EXPECT_EQ(patient.done, 1);
        // Repeats the report by hand for a mark that was already dealt with; the count must stay
        // at 1.
        handler->onTargetFadeDone(overlay);
        EXPECT_EQ(patient.done, 1);
        advance(1.0f);
        tool->removeFromParent();
        overlay->removeFromParent();
        patient = Patient();
    }
}

TEST_F(ToolHandlerTest, ParticlesRestartByKindAndStopWhenTheToolLeavesOrLetsGo)
{
    const struct {
        ToolKind kind;
        bool restartEveryEvent;
    } cases[] = {{ToolKind::Nail, true}, {ToolKind::Net, true}, {ToolKind::Paper, false}, {ToolKind::EyeBlood, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(ToolHandler::rowOf(c.kind).className);
        // Nail empties a mark at the first touch, so a second one keeps its handler from having
        // nothing left to treat.
        treat(c.kind, c.kind == ToolKind::Nail ? 2 : 1);
        handler->setParticleEffect("Particle/spray.plist", {10, 20});
        engine::ParticleSystem* particle = handler->getParticle();
        ASSERT_NE(particle, nullptr);
        EXPECT_EQ(handler->getParticleName(), "Particle/spray.plist");
        EXPECT_EQ(particle->getParent(), tool);
        EXPECT_EQ(particle->getPosition(), Vec2(10, 20));
        EXPECT_FALSE(particle->isActive());
        Touch* touch = grabOntoMark();
        EXPECT_TRUE(particle->isActive());
        advance(0.2f);
        const size_t born = particle->getParticleCount();
        ASSERT_GT(born, 0u);
        moveBy(touch, {0, 1});
        // No time passes between the two counts, so only a restart can bring the number to 0.
        EXPECT_EQ(particle->getParticleCount(), c.restartEveryEvent ? 0u : born);
        moveBy(touch, {0, 150});
        EXPECT_FALSE(particle->isActive());
        moveBy(touch, {0, -150});
        EXPECT_TRUE(particle->isActive());
        ended(touch);
        EXPECT_FALSE(particle->isActive());
        advance(1.0f);
        tool->removeFromParent();
        // Clears the remaining marks too, since overlay points only at the first.
        stage->removeAllChildren();
    }
}

TEST_F(ToolHandlerTest, AFinishedToolTakesNoTouchAndItsParticlesStop)
{
    const struct {
        ToolKind kind;
        int marks;
    } cases[] = {{ToolKind::EyeBlood, 1}, {ToolKind::Paper, 1}, {ToolKind::Nail, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(ToolHandler::rowOf(c.kind).className);
        treat(c.kind, c.marks);
        handler->setParticleEffect("Particle/spray.plist", {10, 20});
        engine::ParticleSystem* particle = handler->getParticle();
        ASSERT_NE(particle, nullptr);
        // Leaves an opacity of 1, so the next good coin finishes the mark whatever the step.
        overlay->updateFade(254);
        Touch* touch = grabOntoMark();
        for (int i = 0; i < 64 && patient.done == 0; ++i) {
            rub(touch, 1);
            if (c.marks > 1) {
                // Carries the tool on to the next mark, since done needs all of them.
                moveBy(touch, {200, 0});
            }
            advance(0.1f);
        }
        ASSERT_EQ(patient.done, 1);
        EXPECT_FALSE(particle->isActive()) << "no more drops or spray on the way home";
        ended(touch);
        advance(0.3f);
        ASSERT_EQ(tool->getPosition(), kHome);
        // The tool is back but has not had time to shrink away, so it still lies under this finger
        // and must refuse it.
        Touch* next = began(kHome + Vec2(10, 10), 7);
        EXPECT_FALSE(claimed(next)) << "the next step's tool waits here";
        ended(next);
        advance(1.0f);
        stage->removeAllChildren();
        patient = Patient();
    }
}

TEST_F(ToolHandlerTest, WithoutAParticleEffectNoParticlesAreMade)
{
    treat(ToolKind::Paper);
    handler->setParticleEffect("", {0, 0});
    // Counted before the touch, so particles made late, on entering, leaving or letting go, would
    // show up as an extra child.
    const size_t children = tool->getChildrenCount();
    Touch* touch = grabOntoMark();
    moveBy(touch, {0, 150});
    ended(touch);
    EXPECT_EQ(handler->getParticle(), nullptr);
    EXPECT_EQ(tool->getChildrenCount(), children);
}

TEST_F(ToolHandlerTest, OintmentLeavesATrailFromTheToolsUpperLeftCorner)
{
    treat(ToolKind::Wing);
    engine::MotionStreak* streak = handler->getStreak();
    ASSERT_NE(streak, nullptr);
    // Hangs on the stage and not on the tool, so the drawn trail stays put while the tool moves
    // on.
    EXPECT_EQ(streak->getParent(), stage);
    EXPECT_EQ(streak->getPosition(), kHome);
    EXPECT_FLOAT_EQ(streak->getFadeTime(), 1.0f);
    EXPECT_FLOAT_EQ(streak->getMinSegment(), 10.0f);
    EXPECT_FLOAT_EQ(streak->getStroke(), 50.0f);
    EXPECT_EQ(streak->getColor(), (engine::Color3B{255, 255, 255}));
    const engine::Size size = tool->getContentSize();
    const Vec2 corner(-size.width / 2, size.height / 2);
    Touch* touch = grabOntoMark();
    EXPECT_EQ(streak->getPosition(), kHome + corner); // taken before the tool moved
    moveBy(touch, {20, 0});
    // The trail is one event behind: the tool is now at x 425, but the streak uses x 405 from
    // before this move.
    EXPECT_EQ(streak->getPosition(), kMarkAt + Vec2(5, 5) + corner);
    ended(touch);
    // Once the sore has gone the trail stays where it is.
    overlay->updateFade(255);
    advance(2.0f);
    const Vec2 last = streak->getPosition();
    touch = began(kHome + Vec2(1, 1), 2);
    moveBy(touch, {30, 30});
    EXPECT_EQ(streak->getPosition(), last);
    ended(touch);
}

} // namespace
