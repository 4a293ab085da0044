#include "Classes/Tools/ToolHandler.h"

#include <cstdlib>

#include "Classes/util/SoundUtil.h"
#include "engine/actions/Animate.h"
#include "engine/actions/Animation.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/input/TouchDispatcher.h"

namespace {

constexpr const char* kTweezersSound = "Sounds/35_tweezers.mp3";
constexpr float kSpinAwayDuration = 0.75f;

// The ointment's trail.
constexpr float kStreakFade = 1.0f;
constexpr float kStreakMinSegment = 10.0f;
constexpr float kStreakStroke = 50.0f;
constexpr const char* kStreakTexture = "Rescue/yaogao_2.png";

constexpr ToolHandlerRow kRows[] = {
    {ToolKind::Nail,
     "NailHandler",
     true,
     255,
     false,
     {"Rescue/jiazi_1.png", "Rescue/jiazi_2.png"},
     0.1f,
     false,
     nullptr,
     100,
     true,
     false},
    {ToolKind::Paper,
     "PaperHandler",
     false,
     2,
     true,
     {nullptr, nullptr},
     0.0f,
     false,
     "Sounds/41_paper.mp3",
     95,
     false,
     false},
    {ToolKind::Net,
     "NetHandler",
     true,
     2,
     true,
     {"Rescue/jiandao_1.png", "Rescue/jiandao_2.png"},
     0.3f,
     true,
     "Sounds/34_scissor.mp3",
     95,
     false,
     false},
    {ToolKind::Wing,
     "WingHandler",
     false,
     4,
     true,
     {nullptr, nullptr},
     0.0f,
     false,
     "Sounds/45_unguent.mp3",
     95,
     false,
     true},
    {ToolKind::EyeBlood,
     "EyeBloodHandler",
     false,
     2,
     true,
     {nullptr, nullptr},
     0.0f,
     false,
     "Sounds/38_eyedrop.mp3",
     99,
     false,
     false},
    {ToolKind::IceBag,
     "IceBagHandler",
     false,
     4,
     true,
     {nullptr, nullptr},
     0.0f,
     false,
     "Sounds/43_icebag.mp3",
     99,
     false,
     false},
};

} // namespace

const ToolHandlerRow& ToolHandler::rowOf(ToolKind kind)
{
    for (const ToolHandlerRow& row : kRows) {
        if (row.kind == kind) {
            return row;
        }
    }
    return kRows[0];
}

ToolHandler::ToolHandler(ToolKind kind) : m_row(rowOf(kind)) {}

ToolHandler::~ToolHandler() = default;

void ToolHandler::init(TargetRectMoveItem* tool, const std::vector<FadeSprite*>& targets)
{
    if (tool == nullptr) {
        engine::log("%s::init==>no tool", m_row.className);
        return;
    }
    m_vTargets.clear();
    std::vector<engine::Node*> nodes;
    for (FadeSprite* target : targets) {
        if (target != nullptr) {
            m_vTargets.emplace_back(target);
            nodes.push_back(target);
        }
    }
    m_pTool = tool;
    tool->setTargetRectMoveItemDelegate(this);
    tool->addTargetRects(nodes);
    tool->addItemTouchDelegate(this);
    if (m_row.streak) {
        _addStreak();
    }
}

void ToolHandler::_addStreak()
{
    engine::Node* parent = m_pTool->getParent();
    if (parent == nullptr) {
        engine::log("%s::init==>the tool has no parent for the streak", m_row.className);
        return;
    }
    m_pStreak = engine::MotionStreak::create(kStreakFade, kStreakMinSegment, kStreakStroke,
                                             engine::Color3B{255, 255, 255}, kStreakTexture);
    if (m_pStreak == nullptr) {
        return;
    }
    m_pStreak->setPosition(m_pTool->getPosition());
    parent->addChild(m_pStreak);
}

void ToolHandler::init(TargetRectMoveItem* tool, FadeSprite* target)
{
    init(tool, std::vector<FadeSprite*>{target});
}

void ToolHandler::setParticleEffect(const std::string& file, const engine::Vec2& p)
{
    setParticleName(file);
    if (file.empty()) {
        return;
    }
    if (m_pTool == nullptr) {
        engine::log("%s::setParticleEffect==>no tool yet for %s", m_row.className, file.c_str());
        return;
    }
    if (m_pParticle != nullptr) {
        m_pParticle->removeFromParent();
        m_pParticle = nullptr;
    }
    m_pParticle = engine::ParticleSystem::create(file);
    if (m_pParticle == nullptr) {
        return;
    }
    m_pParticle->setPosition(p);
    m_pParticle->stopSystem();
    m_pTool->addChild(m_pParticle);
}

bool ToolHandler::_hasTargets() const
{
    return m_pTool != nullptr && m_pTool->getTargetNode(0) != nullptr;
}

void ToolHandler::itemTouchDidBegan(ItemBase* /*item*/, engine::Touch* touch)
{
    m_pCurrentTouch = touch;
    if (m_pTool != nullptr) {
        // The patient may have moved or grown since the targets were registered.
        m_pTool->updateTargetRects();
    }
}

void ToolHandler::itemTouchDidMoved(ItemBase* /*item*/, engine::Touch* /*touch*/)
{
    if (m_pStreak == nullptr || !_hasTargets()) {
        return;
    }
    // The trail follows the tool's upper left corner (the tool has not moved yet).
    const engine::Size size = m_pTool->getContentSize();
    m_pStreak->setPosition(m_pTool->getPosition() + engine::Vec2(-size.width / 2, size.height / 2));
}

void ToolHandler::itemTouchDidEnded(ItemBase* /*item*/, engine::Touch* /*touch*/)
{
    m_pCurrentTouch.reset();
    _stopToolAnimation();
}

void ToolHandler::ItemDidBackToStartLocation(MovableItem* /*item*/)
{
    if (m_pTool == nullptr || _hasTargets()) {
        return;
    }
    // The used tool spins once and shrinks to nothing.
    m_pTool->runAction(engine::Spawn::create(
        {engine::ScaleTo::create(kSpinAwayDuration, 0.0f), engine::RotateBy::create(kSpinAwayDuration, 360.0f)}));
}

void ToolHandler::itemDidMovedInTargetRect(TargetRectMoveItem* /*item*/, int index, TargetRectMoveItemParam /*param*/)
{
    if (m_pTool == nullptr) {
        return;
    }
    _restartParticle();
    if (auto* overlay = dynamic_cast<FadeSprite*>(m_pTool->getTargetNode(index))) {
        _fade(overlay);
    }
    _runToolAnimation();
    _playChanceSound();
}

void ToolHandler::itemDidMoveOutTargetRect(TargetRectMoveItem* /*item*/, int index)
{
    engine::log("%s::itemDidMoveOutTargetRect==>index=%d", m_row.className, index);
    _stopParticle();
    if (!m_row.severalTargets) {
        _stopToolAnimation();
    }
}

bool ToolHandler::itemDidEndedInTargetRect(TargetRectMoveItem* /*item*/, int index)
{
    engine::log("%s::itemDidEndedInTargetRect==>index=%d", m_row.className, index);
    _stopParticle();
    if (m_pDelegate != nullptr) {
        m_pDelegate->toolsDidStartWork();
    }
    return true;
}

void ToolHandler::onTargetFadeDone(FadeSprite* sprite)
{
    if (m_pTool == nullptr) {
        return;
    }
    if (m_row.severalTargets) {
        _overlayDone(sprite);
    } else {
        _singleTargetDone();
    }
}

void ToolHandler::_fade(FadeSprite* overlay) const
{
    if (m_row.fadeOnOddDraw && lrand48() % 2 == 0) {
        return;
    }
    overlay->updateFade(m_row.fadeStep);
}

void ToolHandler::_restartParticle()
{
    if (m_pParticle == nullptr) {
        return;
    }
    if (m_row.particleRestartAlways || !m_pParticle->isActive()) {
        m_pParticle->resetSystem();
    }
}

void ToolHandler::_stopParticle()
{
    if (m_pParticle != nullptr) {
        m_pParticle->stopSystem();
    }
}

engine::Action* ToolHandler::_buildToolAnimation() const
{
    if (m_row.animationFrames[0] == nullptr || !_hasTargets()) {
        return nullptr;
    }
    engine::Animation* animation = engine::Animation::create();
    for (const char* frame : m_row.animationFrames) {
        animation->addSpriteFrameWithFile(frame);
    }
    animation->setDelayPerUnit(m_row.frameDelay);
    engine::Animate* animate = nullptr;
    if (m_row.animationForever) {
        animate = engine::Animate::create(animation);
        engine::Action* forever = engine::RepeatForever::create(animate);
        forever->setTag(kToolAnimationTag);
        return forever;
    }
    animation->setRestoreOriginalFrame(true);
    animate = engine::Animate::create(animation);
    animate->setTag(kToolAnimationTag);
    return animate;
}

void ToolHandler::_runToolAnimation()
{
    if (m_pTool->getActionByTag(kToolAnimationTag) != nullptr) {
        return;
    }
    engine::Action* animation = _buildToolAnimation();
    if (animation == nullptr) {
        return;
    }
    if (m_row.kind == ToolKind::Nail) {
        engine::log("olItem->runAction(lAction);");
    }
    m_pTool->runAction(animation);
}

void ToolHandler::_playChanceSound() const
{
    if (m_row.chanceSound == nullptr) {
        return;
    }
    if (lrand48() % 100 < m_row.chanceFrom) {
        return;
    }
    engine::log("%s==>sound %s", m_row.className, m_row.chanceSound);
    SoundUtil::getInstance()->playSound(m_row.chanceSound);
}

void ToolHandler::_stopToolAnimation()
{
    if (m_pTool != nullptr) {
        m_pTool->stopActionByTag(kToolAnimationTag);
    }
}

void ToolHandler::_releaseDrag()
{
    if (!m_pCurrentTouch) {
        return;
    }
    engine::TouchDispatcher* dispatcher = engine::TouchDispatcher::getInstance();
    if (dispatcher->isTouchClaimedBy(m_pTool, m_pCurrentTouch.get())) {
        // The rest of this drag, moves and end, goes to nobody.
        dispatcher->releaseClaimedTouch(m_pTool, m_pCurrentTouch.get());
    }
    m_pCurrentTouch.reset();
}

void ToolHandler::_singleTargetDone()
{
    // A second report (nothing left to remove) must not finish the step twice.
    if (!_hasTargets()) {
        engine::log("%s::onTargetFadeDone==>already done", m_row.className);
        return;
    }
    m_pTool->removeTargetRect(0);
    m_pTool->backToStartLocation();
    _stopToolAnimation();
    // Released before the patient layer hears of it, whatever the layer then does.
    _releaseDrag();
    _retireTool();
    if (m_pDelegate != nullptr) {
        m_pDelegate->toolsDidWorkDone();
    }
}

void ToolHandler::_overlayDone(FadeSprite* sprite)
{
    const int before = m_pTool->getTargetCount();
    m_pTool->removeTargetRect(sprite);
    if (m_pTool->getTargetCount() == before) {
        engine::log("%s::onTargetFadeDone==>not a target", m_row.className);
        return;
    }
    SoundUtil::getInstance()->playSound(kTweezersSound);
    if (!_hasTargets()) {
        _itemWorkDone();
    }
}

void ToolHandler::_itemWorkDone()
{
    m_pTool->backToStartLocation();
    _releaseDrag();
    _retireTool();
    if (m_pDelegate != nullptr) {
        m_pDelegate->toolsDidWorkDone();
    }
}

void ToolHandler::_retireTool()
{
    // On its way home and spinning away, the used tool lies where the next step's tool waits:
    // it must not take that tool's touches, nor go on spraying or dripping.
    m_pTool->setTouchable(false);
    _stopParticle();
}
