/*
 * Runs a round of hopping: it builds backdrop, stone grid and bee, hops the bee in and then opens
 * the grid for taps. The grid reports each tapped stone here, and the bee hops on the spot while
 * backdrop and stones move left. A wrong stone locks the grid and sets timers that sink the bee
 * and reset the round. Enough good hops bring the vehicle, unlock a reward and show the board,
 * whose buttons lead on or start again. The kind is kept by address, so it must outlive the layer.
 */
#include "Classes/Fun/HopGameLayer.h"

#include "Classes/Fun/BackgroundLayer.h"
#include "Classes/Fun/ClippingSprite.h"
#include "Classes/Fun/MainRole.h"
#include "Classes/Reward/GameOverBoard.h"
#include "Classes/Reward/ItemManager.h"
#include "Classes/Scene/ButtonsLayer.h"
#include "Classes/Scene/GameController.h"
#include "Classes/util/STVisibleRect.h"
#include "Classes/util/SoundUtil.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

using namespaceST::STVisibleRect;

namespace {

constexpr int kZBackdrop = 0;
constexpr int kZGrid = 1;
// The bee shares the grid's order and is added after it, which puts it over the stones. The
// vehicle likewise shares the backdrop's order and comes later, so it shows over the backdrop but
// behind the bee.
constexpr int kZBee = 1;
constexpr int kZVehicle = 0;
constexpr const char* kBeePicture = "Fun/run_1.png";
constexpr const char* kBeeFramePrefix = "Fun/run_";
// The bee stands this far above the stone it lands on.
constexpr float kBeeAboveStone = 180.0f;
// Where the copy of the bee sits on the vehicle, in the vehicle's points.
const engine::Vec2 kCopyOnVehicle(325.0f, 471.0f);
constexpr float kVehicleShift = 500.0f;
const char* const kSinkKey = "HopGameLayer::_sinkMainRoleAnimation";
const char* const kResetKey = "HopGameLayer::_resetGame";

float designWidth()
{
    return STVisibleRect::getDesignSize().width;
}

// The dip of a landing: the stone and the bee give a little as the bee comes down.
engine::ActionInterval* landingBounce()
{
    // The steps last 1 second in all, and the 10 points down and up cancel out, so nothing drifts
    // over many landings. Each call builds a new action, since stone and bee need one each.
    return engine::Sequence::create({
        engine::DelayTime::create(0.75f),
        engine::MoveBy::create(0.1f, engine::Vec2(0.0f, -10.0f)),
        engine::MoveBy::create(0.15f, engine::Vec2(0.0f, 10.0f)),
    });
}

} // namespace

bool HopGameLayer::initWithKind(const HopGameKind& kind)
{
    m_pKind = &kind;
    if (!initWithBgFileName(kind.background)) {
        return false;
    }
    // The backdrop shows the same picture and moves; the still one would only show through.
    m_pBg->setVisible(false);
    setTouchEnabled(false);
    m_pButtons = ButtonsLayer::addTo(this, this, kButtonsZOrder);
    _initUI();
    // _initUI passes over a part that could not be created, while later methods use all three
    // unchecked, so a missing one has to fail the init.
    return m_pBackdrop != nullptr && m_pGrid != nullptr && m_pBee != nullptr;
}

void HopGameLayer::_initUI()
{
    const float offsetY = STVisibleRect::getDesignOffset().y;
    m_pBackdrop = BackgroundLayer::create({m_pKind->background});
    if (m_pBackdrop != nullptr) {
        m_pBackdrop->setPositionY(m_pBackdrop->getPositionY() + offsetY);
        addChild(m_pBackdrop, kZBackdrop);
    }

    m_pGrid = BarrierLayer::create({m_pKind->targetStone}, {m_pKind->wrongStone});
    if (m_pGrid != nullptr) {
        m_pGrid->setPositionY(m_pGrid->getPositionY() + offsetY);
        m_pGrid->setDelegate(this);
        addChild(m_pGrid, kZGrid);
    }

    m_pBee = MainRole::create(kBeePicture);
    if (m_pBee != nullptr) {
        const engine::Vec2 centre = STVisibleRect::getDesignCeneter();
        STVisibleRect::setPosition(m_pBee, centre.x, centre.y);
        m_pBee->setUpJumpAnimation(kBeeFramePrefix);
        // Two hops left of the centre: the entrance hops it in.
        m_pBee->setPositionX(m_pBee->getPositionX() -
                             2.0f * designWidth() * STVisibleRect::getRealDesignScale() / 3.5f);
        addChild(m_pBee, kZBee);
    }
}

void HopGameLayer::onEnterTransitionDidFinish()
{
    GameLayerBase::onEnterTransitionDidFinish();
    _startUIAnimation();
}

void HopGameLayer::onExitTransitionDidStart()
{
    // A sink or reset still waiting must not fire once the scene has begun to leave.
    unschedule(kSinkKey);
    unschedule(kResetKey);
    GameLayerBase::onExitTransitionDidStart();
}

void HopGameLayer::_startUIAnimation()
{
    // The same distance by which _initUI put the bee to the left, so the entrance ends at the
    // centre. With a design width of 700 and a scale of 1 it is 400 points, 200 for each hop.
    const float hop = 2.0f * designWidth() * STVisibleRect::getRealDesignScale() / 3.5f;
    m_pBee->runAction(engine::Spawn::create({
        engine::Sequence::create({m_pBee->getJumpAction(1.0f), m_pBee->getJumpAction(1.0f)}),
        engine::JumpBy::create(2.0f, engine::Vec2(hop, 0.0f), kHopHeight, 2),
    }));
    // Runs beside the jump: a hop sound at 0 and 1 second, a dip at the end of each hop, and the
    // start of play after 2 seconds.
    m_pBee->runAction(engine::Sequence::create({
        engine::CallFunc::create([this] { _jumpEffect(); }),
        landingBounce(),
        engine::CallFunc::create([this] { _jumpEffect(); }),
        landingBounce(),
        engine::CallFunc::create([this] { _startGame(); }),
    }));
}

void HopGameLayer::_jumpEffect()
{
    SoundUtil::getInstance()->playSound(kHopSound);
}

void HopGameLayer::_startGame()
{
    m_pGrid->setGameOver(false);
}

void HopGameLayer::onClickedTargetItem(Barrier* barrier)
{
    if (barrier == nullptr) {
        return;
    }
    _jumpEffect();
    if (barrier->getType() == kBarrierTypeWrong) {
        // Blocks further taps at once. The grid still scrolls for this tap, as it checked the flag
        // before calling here.
        m_pGrid->setGameOver(true);
        scheduleOnce([this](float) { _sinkMainRoleAnimation(); }, kSinkDelay, kSinkKey);
        scheduleOnce([this](float) { _resetGame(); }, kResetDelay, kResetKey);
    } else if (barrier->getType() == kBarrierTypeTarget) {
        ++m_iHopCount;
        if (m_iHopCount >= kWinningHops) {
            _gameOverAnimation();
        }
    }

    const float scale = STVisibleRect::getRealDesignScale();
    // A larger divisor makes the backdrop move less per hop. With a width of 900, a scale of 1 and
    // a divisor of 6 it moves 150 points, while the stones move a third of the width, 300.
    m_pBackdrop->stepRoll(kHopSeconds, engine::Vec2(-designWidth() * scale / m_pKind->backdropStepDivisor, 0.0f));
    // Only the height comes from the stone; x stays the bee's own, because the scroll brings the
    // stone to the bee. A stone at y 140 gives 320 before the offset is added.
    const float landingY = barrier->getPositionY() + kBeeAboveStone + 0.5f * STVisibleRect::getDesignOffset().y;
    const engine::Vec2 landing = convertToWorldSpace(engine::Vec2(m_pBee->getPositionX(), landingY));
    m_pBee->jumpTo(kHopSeconds, landing, kHopHeight);
    m_pBee->runJumpFrameAnimation(kHopSeconds);
    // The wait of 0.75 seconds in the bounce equals BarrierLayer::kStepSeconds, so the stone dips
    // when its scroll is over.
    barrier->runAction(landingBounce());
    m_pBee->runAction(landingBounce());
}

void HopGameLayer::_sinkMainRoleAnimation()
{
    engine::log("HopGameLayer::_sinkMainRoleAnimation==>the bee sinks");
    // The bee is hidden and not removed, as its frame, scale, order and position are still read
    // below.
    m_pBee->setVisible(false);
    ClippingSprite* sinking = ClippingSprite::createWithSpriteFrame(m_pBee->getSpriteFrame());
    if (sinking != nullptr && m_pBee->getParent() != nullptr) {
        sinking->setScale(m_pBee->getScaleX(), m_pBee->getScaleY());
        // Added to the bee's own parent, so the bee's position holds for the copy unchanged. The
        // copy removes itself after its slide, so no pointer to it is kept.
        m_pBee->getParent()->addChild(sinking, m_pBee->getLocalZOrder());
        sinking->setPosition(m_pBee->getPosition());
        sinking->disappear(1.0f);
    }
    SoundUtil::getInstance()->playSound(kSinkSound);
}

void HopGameLayer::_gameOverAnimation()
{
    m_pGrid->setVisible(false);
    m_pVehicle = engine::Sprite::createOrPlaceholder(m_pKind->vehicle);
    _launchVehicle(m_pVehicle, m_pBee->getPosition());
    addChild(m_pVehicle, kZVehicle);

    engine::Sprite* copy = engine::Sprite::createWithSpriteFrame(m_pBee->getSpriteFrame());
    if (copy != nullptr) {
        // The bee is swapped for a copy that is a child of the vehicle and so travels with it. The
        // bee jumps to the goal and fades out, while the copy starts unseen, waits 1 second and is
        // fully shown at 1.15 seconds.
        copy->setOpacity(0);
        copy->setPosition(kCopyOnVehicle);
        m_pVehicle->addChild(copy);
        m_pBee->runAction(engine::Sequence::create({
            engine::JumpTo::create(kHopSeconds, _finishGoal(copy), kHopHeight, 1),
            engine::FadeOut::create(0.35f),
        }));
        copy->runAction(engine::Sequence::create({engine::DelayTime::create(1.0f), engine::FadeIn::create(0.15f)}));
    }
    // The vehicle slides in from the right; the bee's goal was taken before the shift.
    m_pVehicle->setPositionX(m_pVehicle->getPositionX() + kVehicleShift);
    _showGameOverBoard();
}

void HopGameLayer::_showGameOverBoard()
{
    GameController* controller = GameController::getInstance();
    engine::log("RequestKey1 = %s", controller->requestKey.c_str());
    // An item that was asked for goes before a random locked one. The key is copied before it is
    // cleared, and clearing it keeps the next round from giving the same item again.
    const std::string reward =
        controller->requestKey.empty() ? ItemManager::getInstance()->getRandomLockedItem() : controller->requestKey;
    controller->requestKey.clear();
    engine::log("RequestKey2 = %s", controller->requestKey.c_str());
    m_sRewardName = reward;
    // Unlocked before the board is made, so the reward counts even if no board can be created.
    ItemManager::getInstance()->setItemUnlock(reward);

    GameOverBoard* board = GameOverBoard::createWithRewardItemName(reward);
    if (board == nullptr) {
        return;
    }
    board->setLocalZOrder(kBoardZOrder);
    board->setDelegate(this);
    board->showInNode(this, kBoardDelay);
}

void HopGameLayer::didClickItem(int tag)
{
    // Other tags do nothing.
    if (tag == GameOverBoard::kNextTag) {
        _nextScene();
    } else if (tag == GameOverBoard::kPlayAgainTag) {
        _resetGame();
    }
}

void HopGameLayer::_nextScene()
{
    // The name is set in _showGameOverBoard, so this belongs after the board has been shown.
    GameController::getInstance()->enterPlaceOfReward(m_sRewardName);
}
