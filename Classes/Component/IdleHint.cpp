/*
 * Shows a hand that acts out a gesture when the screen has gone untouched for a while. update
 * counts the idle time and, when a hint is due, asks the finder for a gesture; _show turns its
 * steps into one action sequence for the hand, whose last call marks the hint as over. A touch or
 * the blocker hides it and starts the wait again. The hand, the picture it carries and the column
 * light are made once in init and reused for each gesture.
 */
#include "Classes/Component/IdleHint.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <utility>

namespace {

// The hand comes in from below right of its first point (from above, pointing down, at a column).
const engine::Vec2 kApproach(70.0f, -90.0f);
const engine::Vec2 kApproachFromAbove(70.0f, 90.0f);
constexpr float kArriveSeconds = 0.5f;
constexpr float kMoveSeconds = 0.45f;
constexpr float kDragSeconds = 1.2f;
constexpr float kPressSeconds = 0.12f;
constexpr float kPressedScale = 0.85f;
constexpr float kRestSeconds = 0.35f;
constexpr float kRubReach = 22.0f;
constexpr float kRubStroke = 0.18f;
constexpr int kRubStrokes = 3;
constexpr float kBobHeight = 16.0f;
constexpr float kBobSeconds = 0.3f;
constexpr int kBobs = 2;
constexpr float kFadeSeconds = 0.4f;
constexpr uint8_t kColumnLightOpacity = 90;
constexpr uint8_t kCarriedOpacity = 150;

void pressDown(std::vector<engine::FiniteTimeAction*>& moves)
{
    moves.push_back(engine::ScaleTo::create(kPressSeconds, kPressedScale));
}

void liftUp(std::vector<engine::FiniteTimeAction*>& moves)
{
    moves.push_back(engine::ScaleTo::create(kPressSeconds, 1.0f));
}

// The strokes cancel out: 22 right, three times 44 left and 44 right, then 22 left, so the hand
// ends where it began. That takes 0.09 + 6 x 0.18 + 0.09 = 1.26 s.
void rub(std::vector<engine::FiniteTimeAction*>& moves)
{
    moves.push_back(engine::MoveBy::create(kRubStroke * 0.5f, engine::Vec2(kRubReach, 0.0f)));
    for (int i = 0; i < kRubStrokes; ++i) {
        moves.push_back(engine::MoveBy::create(kRubStroke, engine::Vec2(-2.0f * kRubReach, 0.0f)));
        moves.push_back(engine::MoveBy::create(kRubStroke, engine::Vec2(2.0f * kRubReach, 0.0f)));
    }
    moves.push_back(engine::MoveBy::create(kRubStroke * 0.5f, engine::Vec2(-kRubReach, 0.0f)));
}

void bob(std::vector<engine::FiniteTimeAction*>& moves)
{
    for (int i = 0; i < kBobs; ++i) {
        moves.push_back(engine::MoveBy::create(kBobSeconds, engine::Vec2(0.0f, -kBobHeight)));
        moves.push_back(engine::MoveBy::create(kBobSeconds, engine::Vec2(0.0f, kBobHeight)));
    }
}

} // namespace

IdleHint* IdleHint::create(Finder finder, Blocker blocker)
{
    return engine::createAutoreleased<IdleHint>(std::move(finder), std::move(blocker));
}

IdleHint* IdleHint::attachTo(engine::Node* scene, Finder finder, Blocker blocker)
{
    if (scene == nullptr) {
        return nullptr;
    }
    // A scene keeps one hint under kName: a second call returns the one already there and drops
    // the new finder and blocker.
    if (auto* present = dynamic_cast<IdleHint*>(scene->getChildByName(kName))) {
        return present;
    }
    IdleHint* hint = create(std::move(finder), std::move(blocker));
    if (hint != nullptr) {
        hint->setName(kName);
        scene->addChild(hint, kZOrder);
    }
    return hint;
}

bool IdleHint::init(Finder finder, Blocker blocker)
{
    m_finder = std::move(finder);
    m_blocker = std::move(blocker);
    m_pColumnLight = engine::LayerColor::create(engine::Color4B{255, 255, 255, 255}, 1.0f, 1.0f);
    m_pColumnLight->setVisible(false);
    addChild(m_pColumnLight, 0);
    m_pHand = engine::Sprite::createOrPlaceholder(kHandPicture);
    // The fingertip of the picture: the point that lands on what is to be touched.
    m_pHand->setAnchorPoint(engine::Vec2(0.3f, 0.96f));
    m_pHand->setVisible(false);
    m_pHand->setCascadeOpacityEnabled(true);
    addChild(m_pHand, 1);
    m_pCarried = engine::Sprite::create();
    m_pCarried->setVisible(false);
    // As a child of the hand the carried picture follows it, drawn behind it at -1, and the
    // cascading opacity set above makes it fade along.
    m_pHand->addChild(m_pCarried, -1);
    return true;
}

std::vector<engine::Vec2> IdleHint::getPath() const
{
    std::vector<engine::Vec2> path;
    for (const IdleHintStep& step : m_gesture) {
        path.push_back(step.from);
        if (step.kind == IdleHintStep::Kind::Drag || step.kind == IdleHintStep::Kind::DragAndRub) {
            path.push_back(step.to);
        }
    }
    return path;
}

void IdleHint::onEnter()
{
    engine::Node::onEnter();
    // The false leaves touches free to reach other delegates, so the hint can watch them without
    // taking them away from the game.
    engine::TouchDispatcher::getInstance()->addTargetedDelegate(this, kTouchPriority, false);
    scheduleUpdate();
}

void IdleHint::onExit()
{
    unscheduleUpdate();
    engine::TouchDispatcher::getInstance()->removeDelegate(this);
    _hide();
    engine::Node::onExit();
}

void IdleHint::update(float dt)
{
    const bool blocked = m_blocker && m_blocker();
    if (blocked) {
        // A dialog or a scene change: nothing shows, and the wait starts over after it.
        _hide();
        m_fIdle = 0.0f;
        m_fNextAt = kFirstDelay;
        return;
    }
    // The clock stands still while a finger is down; _fingerLifted restarts it from zero.
    if (m_iFingers > 0) {
        return;
    }
    m_fIdle += dt;
    if (m_bShowing || m_fIdle < m_fNextAt || !m_finder) {
        return;
    }
    // m_iShown is the number of hints shown so far, 0 the first time, so the finder can vary its
    // answer.
    IdleHintGesture gesture = m_finder(getParent(), m_iShown);
    if (gesture.empty()) {
        // The screen is busy with itself: asked again next frame.
        return;
    }
    _show(gesture);
    // The idle clock runs on while a hint plays, so the repeat delay counts from the start of the
    // showing. A gesture that outlasts it holds off the next one through m_bShowing.
    m_fNextAt = m_fIdle + kRepeatDelay;
}

void IdleHint::_show(const IdleHintGesture& gesture)
{
    // The gesture must not be empty, as front() is taken from it; update sees to that. first
    // refers into this member copy, and the loop compares addresses with it to skip a second move
    // to the starting point.
    m_gesture = gesture;
    m_bShowing = true;
    ++m_iShown;
    const IdleHintStep& first = m_gesture.front();
    engine::log("IdleHint::show==>%d steps, first at (%.0f, %.0f)", static_cast<int>(m_gesture.size()), first.from.x,
                first.from.y);

    // Filled step by step and run at the end as one sequence. A lone tap takes 0.5 to arrive, 0.24
    // to press and lift, 0.35 to rest and 0.4 to fade, 1.49 s in all.
    std::vector<engine::FiniteTimeAction*> moves;
    m_pHand->stopAllActions();
    const bool pointsDown = first.kind == IdleHintStep::Kind::Column;
    m_pHand->setScale(1.0f);
    m_pHand->setRotation(pointsDown ? 180.0f : 0.0f);
    m_pHand->setOpacity(0);
    m_pHand->setPosition(first.from + (pointsDown ? kApproachFromAbove : kApproach));
    m_pHand->setVisible(true);
    m_pCarried->setVisible(false);
    moves.push_back(engine::Spawn::create({
        engine::FadeIn::create(kArriveSeconds),
        engine::MoveTo::create(kArriveSeconds, first.from),
    }));
    for (const IdleHintStep& step : m_gesture) {
        if (&step != &first) {
            moves.push_back(engine::MoveTo::create(kMoveSeconds, step.from));
        }
        switch (step.kind) {
        case IdleHintStep::Kind::Tap:
            pressDown(moves);
            liftUp(moves);
            break;
        case IdleHintStep::Kind::Drag:
        case IdleHintStep::Kind::DragAndRub:
            pressDown(moves);
            _carry(step, moves);
            moves.push_back(engine::MoveTo::create(kDragSeconds, step.to));
            if (step.kind == IdleHintStep::Kind::DragAndRub) {
                rub(moves);
            }
            liftUp(moves);
            moves.push_back(engine::CallFunc::create([this] { m_pCarried->setVisible(false); }));
            break;
        case IdleHintStep::Kind::Column:
            m_pColumnLight->setPosition(step.area.origin);
            m_pColumnLight->setContentSize(step.area.size);
            m_pColumnLight->setOpacity(0);
            m_pColumnLight->setVisible(true);
            // Started at once and not through moves, so it keeps time with the hand when the
            // column is the first step: 0.5 s while the hand arrives, then 2 x 2 x 0.3 = 1.2 s
            // held during the bobs.
            m_pColumnLight->runAction(engine::Sequence::create({
                engine::FadeTo::create(kArriveSeconds, kColumnLightOpacity),
                engine::DelayTime::create(2.0f * kBobs * kBobSeconds),
                engine::FadeTo::create(kFadeSeconds, 0),
            }));
            bob(moves);
            break;
        }
        moves.push_back(engine::DelayTime::create(kRestSeconds));
    }
    moves.push_back(engine::FadeOut::create(kFadeSeconds));
    // Inside the hand's own sequence: only hidden here, its actions end by themselves.
    moves.push_back(engine::CallFunc::create([this] {
        m_bShowing = false;
        m_pHand->setVisible(false);
        m_pCarried->setVisible(false);
        m_pColumnLight->setVisible(false);
    }));
    m_pHand->runAction(engine::Sequence::create(moves));
}

void IdleHint::_carry(const IdleHintStep& step, std::vector<engine::FiniteTimeAction*>& moves)
{
    if (!step.carried) {
        return;
    }
    // The callback holds its own reference, which keeps the frame alive until the drag begins,
    // whatever happens to m_gesture.
    engine::RefPtr<engine::SpriteFrame> frame = step.carried;
    const float scale = step.carriedScale;
    moves.push_back(engine::CallFunc::create([this, frame, scale] {
        m_pCarried->setSpriteFrame(frame.get());
        // Under the fingertip, upright and at its size on screen whatever the hand's own scale.
        m_pCarried->setPosition(m_pHand->getAnchorPointInPoints());
        // Divided when the callback runs, after the press has brought the hand to 0.85: a scale of
        // 1 becomes about 1.18 and shows as 1 again.
        m_pCarried->setScale(scale / m_pHand->getScale());
        m_pCarried->setOpacity(kCarriedOpacity);
        m_pCarried->setVisible(true);
    }));
}

void IdleHint::_hide()
{
    // Stopping the hand's actions also drops the closing callback of its sequence, so the flag has
    // to be cleared here or update would hold back further hints.
    m_bShowing = false;
    if (m_pHand != nullptr) {
        m_pHand->stopAllActions();
        m_pHand->setVisible(false);
        m_pCarried->setVisible(false);
    }
    if (m_pColumnLight != nullptr) {
        m_pColumnLight->stopAllActions();
        m_pColumnLight->setVisible(false);
    }
}

void IdleHint::dismiss()
{
    _hide();
    m_fIdle = 0.0f;
    m_fNextAt = kFirstDelay;
}

bool IdleHint::touchBegan(engine::Touch* /*touch*/)
{
    // Returning true claims the touch, which is what brings the matching touchEnded or
    // touchCancelled to count the finger off again.
    ++m_iFingers;
    dismiss();
    return true;
}

void IdleHint::touchMoved(engine::Touch* /*touch*/)
{
    m_fIdle = 0.0f;
}

void IdleHint::touchEnded(engine::Touch* /*touch*/)
{
    _fingerLifted();
}

void IdleHint::touchCancelled(engine::Touch* /*touch*/)
{
    _fingerLifted();
}

void IdleHint::_fingerLifted()
{
    // With two fingers down, lifting one leaves the count at 1 and update still waits. The count
    // is kept from going below 0.
    m_iFingers = std::max(0, m_iFingers - 1);
    m_fIdle = 0.0f;
}
