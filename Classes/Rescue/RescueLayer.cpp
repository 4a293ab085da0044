/*
 * Runs a room where touching a bee opens a treatment screen over it, and a finished treatment
 * earns a reward. A bee's tag carries its ailment from the table through the touch callback to the
 * patient screen. That screen reports back through onRescueGameDone, which picks the reward, shows
 * the board and unlocks the item. The reward's name is kept until the board's next button uses it
 * to choose the destination.
 */
#include "Classes/Rescue/RescueLayer.h"

#include <string>

#include "Classes/Reward/GameOverBoard.h"
#include "Classes/Reward/ItemManager.h"
#include "Classes/Scene/ButtonsLayer.h"
#include "Classes/Scene/GameController.h"
#include "Classes/util/MusicDefine.h"
#include "Classes/util/RandomUtil.h"
#include "Classes/util/SoundUtil.h"
#include "engine/actions/Animate.h"
#include "engine/actions/Animation.h"
#include "engine/actions/CompositeActions.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr const char* kBackgroundFile = "Rescue/bg_clear.jpg";
constexpr const char* kBeeFrames[] = {"Rescue/bee_1.png", "Rescue/bee_2.png", "Rescue/bee_3.png"};

// Where each bee hovers on the background picture and which way it faces; the row's index is
// the bee's tag and its ailment.
struct BeeRow {
    // Read only by the compile-time order check; the tag itself comes from the row's index.
    RescueRoleIssueType issue;
    engine::Vec2 onBackground;
    // -1 mirrors the picture left to right, 1 leaves it as drawn.
    float scaleX;
};

constexpr BeeRow kBees[RescueLayer::kBeeCount] = {
    {kRescueRoleIssueWater, {523, 220}, -1.0f},     {kRescueRoleIssueNet, {177, 205}, 1.0f},
    {kRescueRoleIssueFaver, {192, 419}, 1.0f},      {kRescueRoleIssueBugs, {557, 582}, -1.0f},
    {kRescueRoleIssueWingBroke, {706, 430}, -1.0f}, {kRescueRoleIssueEyeBlood, {858, 243}, 1.0f},
};

// Touch handling casts a bee's tag straight back to an ailment, so a row out of place would open
// the wrong patient. Checking here turns such a reorder into a build error.
constexpr bool beesInTagOrder()
{
    for (int i = 0; i < RescueLayer::kBeeCount; ++i) {
        if (kBees[i].issue != i) {
            return false;
        }
    }
    return true;
}
static_assert(beesInTagOrder(), "a bee's tag is its ailment");

// The wings beat at a pace of their own for each bee and each visit.
engine::Action* wingBeat()
{
    engine::Animation* animation = engine::Animation::create();
    for (const char* frame : kBeeFrames) {
        animation->addSpriteFrameWithFile(frame);
    }
    // A draw of 0.5 gives 0.05 + 0.1 x 0.5 = 0.1 seconds a frame, so the three frames take 0.3
    // seconds a beat.
    animation->setDelayPerUnit(static_cast<float>(0.05 + 0.1 * RandomUtil::unit()));
    engine::Animate* animate = engine::Animate::create(animation);
    return animate != nullptr ? engine::RepeatForever::create(animate) : nullptr;
}

} // namespace

engine::Scene* RescueLayer::scene()
{
    return wrapInScene(create());
}

RescueLayer* RescueLayer::create()
{
    return engine::createAutoreleased<RescueLayer>();
}

bool RescueLayer::init()
{
    if (!initWithBgFileName(kBackgroundFile)) {
        return false;
    }
    setTouchEnabled(false);

    // The background must exist by now, since placing the bees converts points from its space.
    m_pButtonsLayer = ButtonsLayer::addTo(this, this, kButtonsZOrder);
    _initRescueItem();
    return true;
}

void RescueLayer::_initRescueItem()
{
    for (int i = 0; i < kBeeCount; ++i) {
        const BeeRow& row = kBees[i];
        engine::Action* beat = wingBeat();
        TouchItem* bee = TouchItem::create(kBeeFrames[0]);
        if (bee == nullptr) {
            engine::log("RescueLayer::_initRescueItem==>cannot load %s; bee %d stays away", kBeeFrames[0], i);
            // The other bees keep their tags, as these follow the row and not the number of bees
            // made.
            continue;
        }
        // From the picture's space through world space into this layer's, so a bee stays on its
        // spot wherever the background sits and however it is scaled.
        bee->setPosition(convertToNodeSpace(m_pBg->convertToWorldSpace(row.onBackground)));
        bee->setTag(i);
        bee->setScaleX(row.scaleX);
        bee->setDelegate(this);
        addChild(bee, kBeeZOrder);
        // Without an animation the bee still appears and can be touched; it just keeps its first
        // frame.
        if (beat != nullptr) {
            bee->runAction(beat);
        }
    }
}

TouchItem* RescueLayer::getBee(int index) const
{
    for (engine::Node* child : getChildren()) {
        auto* bee = dynamic_cast<TouchItem*>(child);
        // The type is tested as well as the tag, because other children may carry the same number.
        if (bee != nullptr && bee->getTag() == index) {
            return bee;
        }
    }
    return nullptr;
}

void RescueLayer::onItemDidInTouch(TouchItem* item)
{
    if (item == nullptr) {
        return;
    }
    // The patient screen hides the room; a bee under it must not open a second patient.
    if (_isTreating()) {
        engine::log("RescueLayer::onItemDidInTouch==>bee %d is covered by a patient screen", item->getTag());
        return;
    }
    SoundUtil::getInstance()->playEffect(kSound_30_roleappear);
    _onRoleItemDidSelect(static_cast<RescueRoleIssueType>(item->getTag()));
}

// Searches the children instead of keeping a flag, so nothing needs resetting when a patient
// screen removes itself. A healed patient still sliding away no longer counts.
bool RescueLayer::_isTreating() const
{
    for (engine::Node* child : getChildren()) {
        auto* patient = dynamic_cast<RescueRoleLayer*>(child);
        if (patient != nullptr && !patient->isHealed()) {
            return true;
        }
    }
    return false;
}

void RescueLayer::_onRoleItemDidSelect(RescueRoleIssueType type)
{
    RescueRoleLayer* patient = RescueRoleLayer::createWithIssueType(type);
    if (patient == nullptr) {
        engine::log("RescueLayer::_onRoleItemDidSelect==>no patient screen for ailment %d", static_cast<int>(type));
        return;
    }
    patient->setDelegate(this);
    addChild(patient, kPatientZOrder);
    engine::log("RescueLayer::_onRoleItemDidSelect==>patient with ailment %d", static_cast<int>(type));
}

void RescueLayer::onRescueGameDone()
{
    const std::string reward = ItemManager::getInstance()->getRandomLockedItem();
    // Chosen before the unlock below, while the item still counts as locked.
    m_sRewardName = reward;
    GameOverBoard* board = GameOverBoard::createWithRewardItemName(reward);
    if (board == nullptr) {
        engine::log("RescueLayer::onRescueGameDone==>no reward board for %s", reward.c_str());
    } else {
        // Set before showInNode, which adds the board with the z-order it already has: above the
        // patient at 2, below the buttons at 4.
        board->setLocalZOrder(kRewardZOrder);
        board->setDelegate(this);
        board->showInNode(this, kRewardDelay);
    }
    // Outside the branch, so the reward is granted even when no board could be made.
    ItemManager::getInstance()->setItemUnlock(reward);
}

void RescueLayer::didClickItem(int tag)
{
    // Play again needs no work here: the bees were not removed for the treatment and can be
    // touched again.
    if (tag != GameOverBoard::kNextTag) {
        return;
    }
    GameController::getInstance()->enterPlaceOfReward(m_sRewardName);
}

void RescueLayer::onEnterTransitionDidFinish()
{
    GameLayerBase::onEnterTransitionDidFinish();
    // Pairs with the stop in onExit; the loop would otherwise play on after the room is left.
    SoundUtil::getInstance()->playLoopEffect(kSound_27_beesound);
}

void RescueLayer::onExit()
{
    GameLayerBase::onExit();
    SoundUtil::getInstance()->stopLoopEffect(kSound_27_beesound);
}
