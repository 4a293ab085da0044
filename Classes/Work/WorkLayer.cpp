/*
 * Runs the workshop round from falling hives to reward. Hives are created above their resting
 * places and dropped once the scene transition is over; a tap opens a board as a child of this
 * layer. The board reports back through onBeeHomeGameDone, which picks and unlocks a reward, and
 * the reward board's answer arrives in didClickItem. The reward name is kept between those two
 * calls, since the answer carries just a tag.
 */
#include "Classes/Work/WorkLayer.h"

#include <array>
#include <cstdio>

#include "Classes/Reward/GameOverBoard.h"
#include "Classes/Reward/ItemManager.h"
#include "Classes/Scene/ButtonsLayer.h"
#include "Classes/Scene/GameController.h"
#include "Classes/Work/BeeHomeLayer.h"
#include "Classes/util/STVisibleRect.h"
#include "Classes/util/SoundUtil.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/ui/ControlButton.h"

using namespaceST::STVisibleRect;
using engine::Vec2;

namespace {

// Where each hive rests, by its index (the button's tag) from 1.
constexpr std::array<Vec2, WorkLayer::kHiveCount> kHiveRest = {{
    {750.0f, 190.0f},
    {285.0f, 190.0f},
    {750.0f, 575.0f},
    {285.0f, 575.0f},
}};
// Must match the net fall in _startUIAnimation: 1200 down and 200 back up make 1000.
constexpr float kAboveScreen = 1000.0f;

} // namespace

engine::Scene* WorkLayer::scene()
{
    return wrapInScene(create());
}

WorkLayer* WorkLayer::create()
{
    return engine::createAutoreleased<WorkLayer>();
}

bool WorkLayer::init()
{
    if (!initWithBgFileName("Work/bg_2.jpg")) {
        return false;
    }
    setTouchEnabled(false);
    m_pButtons = ButtonsLayer::addTo(this, this, kZButtons);
    _initUI();
    return true;
}

void WorkLayer::_initUI()
{
    // The index from 1 serves as picture number, button tag and home index, while the table of
    // resting places counts from 0. A hive that fails to load is skipped without renumbering the
    // others.
    for (int index = 1; index <= kHiveCount; ++index) {
        char picture[32];
        std::snprintf(picture, sizeof picture, "Work/xiao_%d.png", index);
        engine::NineSliceSprite* background = engine::NineSliceSprite::create(picture);
        engine::ControlButton* hive = background != nullptr ? engine::ControlButton::create(background) : nullptr;
        if (hive == nullptr) {
            engine::log("WorkLayer::_initUI: no hive %s", picture);
            continue;
        }
        hive->setPreferredSize(background->getContentSize());
        const Vec2& rest = kHiveRest[static_cast<size_t>(index - 1)];
        STVisibleRect::setPosition(hive, rest.x, rest.y + kAboveScreen);
        hive->setTag(index);
        hive->setTouchPriority(kHiveTouchPriority);
        hive->addTargetWithActionForControlEvents(
            this, static_cast<void (WorkLayer::*)(engine::Ref*)>(&WorkLayer::_onItemDidSelect),
            engine::ControlEvent::TouchUpInside);
        addChild(hive, kZHive);
        m_hiveButtons.emplace_back(hive);
    }
}

void WorkLayer::onEnterTransitionDidFinish()
{
    GameLayerBase::onEnterTransitionDidFinish();
    _startUIAnimation();
}

// The moves are relative to the raised start, so this must run once per layer; a second run would
// carry the hives below their places. The tag staggers the falls: hive 1 starts after 0.3 s, hive
// 4 after 1.2 s, landing at 3.2 s. Growth isn't delayed, so hive 4 is already at about 0.64 scale
// when it begins to fall.
void WorkLayer::_startUIAnimation()
{
    for (const auto& hive : m_hiveButtons) {
        hive->setScale(0.2f);
        hive->runAction(engine::ScaleTo::create(2.2f, 1.0f));
        hive->runAction(engine::Sequence::create({
            engine::DelayTime::create(kHiveDropStep * static_cast<float>(hive->getTag())),
            engine::CallFunc::create([this] { _roomDownEffect(); }),
            engine::EaseSineOut::create(engine::MoveBy::create(1.5f, Vec2(0.0f, -1200.0f))),
            engine::EaseSineIn::create(engine::MoveBy::create(0.5f, Vec2(0.0f, 200.0f))),
        }));
    }
}

void WorkLayer::_roomDownEffect()
{
    SoundUtil::getInstance()->playSound("Sounds/37_roomdown.mp3");
}

void WorkLayer::_onItemDidSelect(engine::Ref* sender)
{
    auto* hive = dynamic_cast<engine::Node*>(sender);
    if (hive == nullptr) {
        return;
    }
    SoundUtil::getInstance()->playSound("Sounds/32_potclick.mp3");
    engine::log("_onItemDidSelect %d", hive->getTag());
    BeeHomeLayer* board = BeeHomeLayer::createHomeIndex(hive->getTag());
    if (board == nullptr) {
        engine::log("WorkLayer::_onItemDidSelect: the beehive board cannot be made");
        return;
    }
    board->setDelegate(this);
    // _removeBeeHomeLayer finds the board by this tag, as no pointer to it is kept.
    board->setTag(kBeeHomeLayerTag);
    addChild(board, kZBeeHome);
}

void WorkLayer::onBeeHomeGameDone(int /*homeIndex*/)
{
    const std::string name = ItemManager::getInstance()->getRandomLockedItem();
    // Picked once and stored, so the board, the unlocking and the later jump all concern the same
    // item. The unlocking goes ahead even if no reward board could be made.
    m_sRewardName = name;
    GameOverBoard* board = GameOverBoard::createWithRewardItemName(name);
    if (board != nullptr) {
        board->setDelegate(this);
        board->setLocalZOrder(kZReward);
        board->showInNode(this, kRewardDelay);
    }
    ItemManager::getInstance()->setItemUnlock(name);
}

// Next leaves for the reward's place; any other tag means playing again, which takes the beehive
// board away after 0.5 s and leaves the hives ready for another tap.
void WorkLayer::didClickItem(int tag)
{
    if (tag == GameOverBoard::kNextTag) {
        GameController::getInstance()->enterPlaceOfReward(m_sRewardName);
        return;
    }
    scheduleOnce([this](float) { _removeBeeHomeLayer(); }, kPlayAgainDelay, "WorkLayer::_removeBeeHomeLayer");
}

void WorkLayer::_removeBeeHomeLayer()
{
    removeChildByTag(kBeeHomeLayerTag, true);
}
