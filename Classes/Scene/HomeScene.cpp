/*
 * Lays out the title screen and plays its entrance in two stages. onEnter, which runs while the
 * scene may still be fading in, pops the buttons, starts the bee and sets a fallback timer for the
 * play button; onEnterTransitionDidFinish brings in the character, shrinks the front frame and
 * sets that timer anew. From then on the play button pulses and turns by itself through two tagged
 * actions. Button taps meet in onBtnClicked and are told apart by tag, while the back key goes
 * through the base class's question and returns in onPositiveClick or onNegativeClick.
 */
#include "Classes/Scene/HomeScene.h"

#include <cstdlib>

#include "Classes/Component/STActionManager.h"
#include "Classes/Scene/GameController.h"
#include "Classes/Scene/KioskMode.h"
#include "Classes/util/MusicDefine.h"
#include "Classes/util/NodeHelper.h"
#include "Classes/util/STVisibleRect.h"
#include "Classes/util/SoundUtil.h"
#include "engine/actions/Animate.h"
#include "engine/actions/Animation.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"

using namespaceST::STVisibleRect;

namespace {

constexpr int kForegroundZOrder = 3;
constexpr int kMenuZOrder = 3;
constexpr float kFrontStartScale = 1.3f;
constexpr const char* kMusicOnFile = "UI/music_on.png";
constexpr const char* kMusicOffFile = "UI/music_off.png";
constexpr engine::Color3B kPressedTint{166, 166, 166};

// The small buttons wobble in one after the other (the hidden one too).
struct ButtonPop {
    int tag;
    float delay;
};

// Each tag must belong to a button that init has put in the menu, because onEnter uses the
// looked-up node without a null test.
constexpr ButtonPop kButtonPops[] = {{HomeScene::kMusicTag, 0.4f}, {HomeScene::kMoreTag, 0.6f}};

constexpr const char* kBeeFrames[] = {"Home/mifeng_1.png", "Home/mifeng_2.png", "Home/mifeng_3.png"};
constexpr float kBeeFrameSeconds = 0.1f;
// The start is in the background picture's points and is converted before use; the flight is
// applied unconverted, in the layer's own units.
const engine::Vec2 kBeeStart(-229, 489);
const engine::Vec2 kBeeFlight(500, 0);
constexpr float kBeeFlightSeconds = 2.0f;

constexpr float kCharacterX = 781;
constexpr float kCharacterBelow = 512; // below the design rectangle's bottom, plus the offset
// Overshoot and settle: up 880, then back 80, which leaves the character 800 above its start.
const engine::Vec2 kCharacterRise(0, 880);
const engine::Vec2 kCharacterSettle(0, -80);

constexpr float kPlayAnimationDelay = 2.0f;
constexpr float kRoleEffectDelay = 0.75f;
constexpr const char* kPlayAnimationKey = "_playAnimation";

} // namespace

engine::Scene* HomeScene::scene()
{
    return wrapInScene(create());
}

HomeScene* HomeScene::create()
{
    return engine::createAutoreleased<HomeScene>();
}

bool HomeScene::init()
{
    if (!initWithBgFileName("Home/bg_1.jpg")) {
        return false;
    }
    m_pFrontBg = engine::Sprite::createOrPlaceholder("Home/bg_2.png");
    // Shares the background's centre, so the frame closes in around the same point when
    // _startUIAnimation scales it down from 1.3.
    m_pFrontBg->setPosition(m_pBg->getPosition());
    m_pFrontBg->setScale(kFrontStartScale);
    addChild(m_pFrontBg, kForegroundZOrder);

    m_pMenu = engine::Menu::create();
    const engine::Vec2& offset = STVisibleRect::getDesignOffset();
    m_pPlayBtn = _addButton("UI/home_play.png", kPlayTag, 512, 384);
    // The picture follows the stored sound setting from the start; switchSoundOn swaps it later.
    // Subtracting the design offset shifts the button sideways with the visible area.
    m_pMusicBtn = _addButton(SoundUtil::getInstance()->isSoundOn() ? kMusicOnFile : kMusicOffFile, kMusicTag,
                             159 - offset.x, 100);
    m_pMoreBtn = _addButton("UI/home_more.png", kMoreTag, 512, 100);
    m_pMoreBtn->setVisible(false);
    // Zero height keeps the button out of sight until onEnter's sequence scales it to 1 on both
    // axes.
    m_pPlayBtn->setScale(30.0f, 0.0f);

    addChild(m_pMenu, kMenuZOrder);
    STVisibleRect::setPosition(m_pMenu, 0, 0, false, true);
    return true;
}

engine::MenuItemSprite* HomeScene::_addButton(const char* file, int tag, float x, float y)
{
    engine::MenuItemSprite* button = NodeHelper::menuItemSprite(file);
    // All buttons share one handler, so the tag set next is what distinguishes them.
    button->setTarget(this, &HomeScene::onBtnClicked);
    button->setTag(tag);
    STVisibleRect::setPosition(button, x, y, false, false, true);
    m_pMenu->addChild(button);
    return button;
}

engine::Vec2 HomeScene::_backgroundToLayer(const engine::Vec2& point) const
{
    // Bee and character are children of the layer, not of the background, so their picture
    // coordinates must pass through the background's scale and position.
    return m_pBg->getNodeToParentTransform().apply(point);
}

void HomeScene::onEnter()
{
    GameLayerBase::onEnter();

    // Visible after 0.25 s: a 0.2 s wait, then 0.05 s to unfold before the wobble.
    m_pPlayBtn->runAction(engine::Sequence::create({
        engine::DelayTime::create(0.2f),
        engine::ScaleTo::create(0.05f, 1.0f),
        STActionManager::getJellyAction(),
    }));
    for (const ButtonPop& pop : kButtonPops) {
        engine::Node* button = m_pMenu->getChildByTag(pop.tag);
        button->runAction(
            engine::Sequence::create({engine::DelayTime::create(pop.delay), STActionManager::getJellyAction()}));
    }
    // Covers an entrance where the transition callback has not yet come; the same key lets
    // _startUIAnimation replace it.
    scheduleOnce([this](float dt) { _playAnimation(dt); }, kPlayAnimationDelay, kPlayAnimationKey);
    _flyBee();
}

void HomeScene::_flyBee()
{
    engine::Sprite* bee = engine::Sprite::createOrPlaceholder(kBeeFrames[0]);
    bee->setPosition(_backgroundToLayer(kBeeStart));
    addChild(bee, 0);
    engine::Animation* flapping = engine::Animation::create();
    for (const char* frame : kBeeFrames) {
        flapping->addSpriteFrameWithFile(frame);
    }
    flapping->setDelayPerUnit(kBeeFrameSeconds);
    // If no animation can be made, the bee still flies, just without flapping.
    if (engine::Animate* flap = engine::Animate::create(flapping)) {
        bee->runAction(engine::RepeatForever::create(flap));
    }
    bee->runAction(engine::MoveBy::create(kBeeFlightSeconds, kBeeFlight));
}

void HomeScene::onEnterTransitionDidFinish()
{
    GameLayerBase::onEnterTransitionDidFinish();
    _startUIAnimation();
    SoundUtil::getInstance()->playLoopEffect(kSound_27_beesound);
}

void HomeScene::_startUIAnimation()
{
    // Ends at the scale of the real design size instead of 1, to match the device's screen.
    m_pFrontBg->runAction(engine::ScaleTo::create(1.0f, STVisibleRect::getRealDesignScale()));

    engine::Sprite* character = engine::Sprite::createOrPlaceholder("Home/gongzhu.png");
    // An offset of 0 gives -512, which puts the character's centre well under the picture's bottom
    // edge.
    float below = STVisibleRect::getDesignOffset().y - kCharacterBelow;
    character->setPosition(_backgroundToLayer(engine::Vec2(kCharacterX, below)));
    addChild(character, 0);
    character->runAction(engine::Sequence::create({
        engine::MoveBy::create(1.0f, kCharacterRise),
        engine::MoveBy::create(0.1f, kCharacterSettle),
    }));
    STActionManager::starInNode(character, 1);

    scheduleOnce([this](float dt) { _playRoleEffect(dt); }, kRoleEffectDelay, "_playRoleEffect");
    // Replaces the timer of the entrance: after the 1.25 s fade both fall on the same moment.
    scheduleOnce([this](float dt) { _playAnimation(dt); }, kRoleEffectDelay, kPlayAnimationKey);
}

void HomeScene::_playRoleEffect(float dt)
{
    SoundUtil::getInstance()->playEffect(kSound_30_roleappear);
}

void HomeScene::_playAnimation(float dt)
{
    // Resets the size first, so the pulse starts from 1 whatever scale the entrance has left. It
    // then swings between 1.1 and 0.9, one second each way.
    m_pPlayBtn->setScale(1.0f);
    engine::Action* pulse = engine::RepeatForever::create(engine::Sequence::create({
        engine::ScaleTo::create(1.0f, 1.1f),
        engine::ScaleTo::create(1.0f, 0.9f),
    }));
    pulse->setTag(kPlayPulseTag);
    m_pPlayBtn->runAction(pulse);
    _rotatePlayButton();
}

void HomeScene::_rotatePlayButton()
{
    // Two separate draws keep direction and pause independent. The pause is 3, 4 or 5 s: a draw of
    // 7 gives 7 % 3 + 3 = 4.
    long turn = lrand48();
    long wait = lrand48();
    engine::Action* sequence = engine::Sequence::create({
        engine::DelayTime::create(static_cast<float>(wait % 3 + 3)),
        engine::RotateBy::create(0.35f, turn % 2 == 0 ? 360.0f : -360.0f),
        engine::CallFunc::create([this] { _rotatePlayButton(); }),
    });
    sequence->setTag(kPlayTurnTag);
    m_pPlayBtn->runAction(sequence);
}

void HomeScene::onBtnClicked(engine::Ref* sender)
{
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (button == nullptr) {
        return;
    }
    button->runAction(STActionManager::getJellyAction());
    switch (button->getTag()) {
    case kPlayTag:
        GameController::getInstance()->enterGameSelectScene();
        SoundUtil::getInstance()->playEffect(kSound_play);
        break;
    case kMusicTag:
        // The setting changes before the click sound below is requested, so that request already
        // meets the new state.
        switchSoundOn();
        break;
    default:
        break;
    }
    SoundUtil::getInstance()->playEffect(kSound_button);
}

void HomeScene::switchSoundOn()
{
    // changeMusic returns the new state, and both button images are rebuilt from it; the pressed
    // one is the same picture darkened to 166 of 255 per channel.
    bool on = SoundUtil::getInstance()->changeMusic();
    const char* file = on ? kMusicOnFile : kMusicOffFile;
    m_pMusicBtn->setNormalImage(engine::Sprite::createOrPlaceholder(file));
    engine::Sprite* selected = engine::Sprite::createOrPlaceholder(file);
    selected->setColor(kPressedTint);
    m_pMusicBtn->setSelectedImage(selected);
}

void HomeScene::onExit()
{
    GameLayerBase::onExit();
    // Pairs with the loop started in onEnterTransitionDidFinish; without it the buzzing could
    // carry on into the next screen.
    SoundUtil::getInstance()->stopLoopEffect(kSound_27_beesound);
}

void HomeScene::keyBackClicked()
{
    engine::log("keyBackClicked");
    _askQuestion("Are you sure you want to quit the game?", "Yes", "Cancel", nullptr);
}

void HomeScene::onPositiveClick(void* userData)
{
    // Quitting is passed on as a callback, so KioskMode decides whether and when the director
    // ends.
    KioskMode::guardLeaving([] { engine::Director::getInstance()->end(); });
}

void HomeScene::onNegativeClick(void* userData) {}
