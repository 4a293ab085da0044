/*
 * Builds a modal box, pops it up and turns one button press into one callback. Entering the stage
 * schedules the pause post. A press starts the closing animation and posts the resume at once; the
 * end of that animation reaches _answer, which removes the layer and then calls the callback.
 * m_bPausePosted and m_bAnswered record how far this has gone, so that onExit can tell whether a
 * pause still needs its resume.
 */
#include "Classes/Scene/Dialog.h"

#include "Classes/Component/STActionManager.h"
#include "Classes/Scene/DialogCallback.h"
#include "Classes/Scene/GameManager.h"
#include "Classes/Scene/NotificationNames.h"
#include "Classes/util/MusicDefine.h"
#include "Classes/util/STVisibleRect.h"
#include "Classes/util/SoundUtil.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"

using namespaceST::STVisibleRect;

namespace {

constexpr const char* kFont = "fonts/Sign Painter's Gothic SmC JL.ttf";
constexpr engine::Color3B kTextColour{255, 255, 218};
// The two codes are stored in the buttons' user data and compared in _answer; a button with
// another value would close the box without calling the callback.
constexpr int kPositiveData = 99;
constexpr int kNegativeData = 1;
constexpr float kButtonPadding = 50;
constexpr const char* kPauseKey = "postPause";
constexpr const char* kAnswerKey = "answer";

} // namespace

Dialog* Dialog::create(const engine::Size& size, void* userData, int buttonCount)
{
    // Callers must expect nullptr. The flag follows onEnter and onExit, so a dialog that was
    // created but not yet added does not count as showing.
    if (GameManager::getInstance()->getDialogIsShowing()) {
        return nullptr;
    }
    return engine::createAutoreleased<Dialog>(size, userData, buttonCount);
}

bool Dialog::init(const engine::Size& size, void* userData, int buttonCount)
{
    if (!ExtensionLayer::init(engine::Color4B{0, 0, 0, 150})) {
        return false;
    }
    m_iButtonCount = buttonCount;
    m_size = size;
    m_pUserData = userData;

    // Alpha 0 leaves the box itself invisible: it is the node that the opening and closing
    // animations scale, and the panel rides on it as a child.
    m_pBox = engine::LayerColor::create(engine::Color4B{100, 0, 0, 0}, size.width, size.height);
    m_pBox->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // Lets the centre anchor count, so the position below is that of the box's middle.
    m_pBox->ignoreAnchorPointForPosition(false);
    STVisibleRect::setPosition(m_pBox, 512, 384);
    m_pBox->setScale(0.1f);
    addChild(m_pBox);

    // The 50 wide borders of the 150 square picture keep their size and the middle stretches: at
    // 650 x 400 the middle becomes 550 x 300.
    auto* panel =
        engine::NineSliceSprite::create("UI/dialog_bg.png", engine::Rect(0, 0, 150, 150), engine::Rect(50, 50, 50, 50));
    panel->setPreferredSize(size);
    panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    panel->setPosition(size.width * 0.5f, size.height * 0.5f);
    m_pBox->addChild(panel);
    m_pPanel = panel;
    // The backdrop's dimming is left out where the opaque panel covers it.
    setCutOut(panel);

    m_pTitleLabel = engine::Label::create("", kFont, 40);
    m_pTitleLabel->setPosition(size.width * 0.5f, panel->getContentSize().height * 0.9f);
    panel->addChild(m_pTitleLabel);

    // The text wraps inside 80 percent of the box, so 520 x 320 for a 650 x 400 dialog.
    m_pContentLabel = engine::Label::create("", kFont, 40, engine::Size(size.width * 0.8f, size.height * 0.8f));
    // Anchored at the top, so the point _placeContent sets is where the text starts, not its
    // middle.
    m_pContentLabel->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    m_pContentLabel->setColor(kTextColour);
    panel->addChild(m_pContentLabel);

    m_pPositiveBtn = _makeButton("UI/dialog_btn_pos.png", kPositiveData, m_pPositiveLabel);
    // This is the base class's field: ExtensionLayer passes the touch it captures to m_pMenu and
    // to nothing else.
    m_pMenu = engine::Menu::create({m_pPositiveBtn});
    // Any count but 1 gives two buttons. With 1 both negative pointers stay null, which is why the
    // code that uses them checks first.
    if (buttonCount != 1) {
        m_pNegativeBtn = _makeButton("UI/dialog_btn_neg.png", kNegativeData, m_pNegativeLabel);
        m_pMenu->addChild(m_pNegativeBtn);
    }
    m_pMenu->alignItemsHorizontallyWithPadding(kButtonPadding);
    // Hidden until the dialog is on stage (the row is laid out at full size first).
    for (engine::Node* button : m_pMenu->getChildren()) {
        button->setScale(0.0f);
    }
    m_pMenu->setPosition(size.width * 0.5f, size.height * 0.2f);
    m_pMenu->setTouchPriority(kButtonTouchPriority);
    panel->addChild(m_pMenu);

    // From 0.1 up to 1.2 and back to 1.0 takes 0.35 s, the same as kPauseDelay, so the pause goes
    // out about when the box has settled.
    m_pBox->runAction(
        engine::Sequence::create({engine::ScaleTo::create(0.2f, 1.2f), engine::ScaleTo::create(0.15f, 1.0f)}));
    _placeContent();
    return true;
}

// The same picture serves both sprites of the item. The label is handed back through the reference
// so that the text setters can reach it later.
engine::MenuItemSprite* Dialog::_makeButton(const char* file, int userData, engine::Label*& label)
{
    auto* button = engine::MenuItemSprite::create(engine::Sprite::createOrPlaceholder(file),
                                                  engine::Sprite::createOrPlaceholder(file));
    button->setTarget(this, &Dialog::onClick);
    // The number travels in the pointer value itself, so there is nothing to free; onClick casts
    // it back the same way.
    button->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(userData)));
    button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    const engine::Size& size = button->getContentSize();
    label = engine::Label::create("", kFont, 30, size, engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    label->setPosition(size.width * 0.5f, size.height * 0.5f);
    label->setColor(kTextColour);
    button->addChild(label);
    return button;
}

// Places the text below the title, so it has to run again whenever the title changes its height.
// In a 400 high box with a title 40 high the text starts at 320 - 40 = 280.
void Dialog::_placeContent()
{
    m_pContentLabel->setPosition(m_size.width * 0.5f, m_size.height * 0.8f - m_pTitleLabel->getContentSize().height);
}

void Dialog::setContentText(const std::string& text)
{
    m_pContentLabel->setString(text);
    _placeContent();
}

void Dialog::setTitleText(const std::string& text)
{
    m_pTitleLabel->setString(text);
    _placeContent();
}

void Dialog::setPositiveBtnText(const std::string& text)
{
    m_pPositiveLabel->setString(text);
}

void Dialog::setNegativeBtnText(const std::string& text)
{
    if (m_pNegativeLabel != nullptr) {
        m_pNegativeLabel->setString(text);
    }
}

void Dialog::onEnter()
{
    ExtensionLayer::onEnter();
    GameManager::getInstance()->setDialogShowing(true);
    // The key lets onExit cancel the post if the dialog leaves within the delay; m_bPausePosted is
    // then still false and no resume is needed.
    scheduleOnce([this](float dt) { _postPause(dt); }, kPauseDelay, kPauseKey);
    // The buttons come with the panel, also on a screen that is still fading in (whose entering
    // finishes only when the fade does).
    m_pPositiveBtn->runAction(STActionManager::getScaleUpAndDownAnimaiton());
    if (m_pNegativeBtn != nullptr) {
        m_pNegativeBtn->runAction(STActionManager::getScaleUpAndDownAnimaiton());
    }
}

void Dialog::onEnterTransitionDidFinish()
{
    ExtensionLayer::onEnterTransitionDidFinish();
}

void Dialog::onExit()
{
    GameManager::getInstance()->setDialogShowing(false);
    unschedule(kPauseKey);
    // Taken away unanswered (its screen was replaced): give back the pause it took, or the
    // game would stay paused for good.
    if (m_bPausePosted && !m_bAnswered) {
        _postResume();
    }
    ExtensionLayer::onExit();
}

void Dialog::_postPause(float dt)
{
    // From now on a dialog that leaves unanswered has to post a resume, which onExit does by this
    // flag.
    m_bPausePosted = true;
    engine::NotificationCenter::getInstance()->post(NotificationNames::kNotifyPause);
    engine::log("PostNotify:%s", NotificationNames::kNotifyPause);
}

void Dialog::onClick(engine::Ref* sender)
{
    SoundUtil::getInstance()->playEffect(kSound_31_rightflower);
    auto* button = dynamic_cast<engine::Node*>(sender);
    // A second press while the box closes clicks too, and does nothing more.
    if (button == nullptr || m_bAnswered) {
        return;
    }
    // Blocks further presses and also keeps onExit from posting a second resume after the one
    // below.
    m_bAnswered = true;
    int buttonData = static_cast<int>(reinterpret_cast<intptr_t>(button->getUserData()));
    m_pBox->runAction(engine::Sequence::create({
        engine::ScaleTo::create(0.15f, 1.2f),
        engine::Spawn::create({engine::FadeOut::create(0.15f), engine::ScaleTo::create(0.15f, 0.0f)}),
        engine::DelayTime::create(0.1f),
        engine::CallFunc::create([this, buttonData] { _answer(buttonData); }),
    }));
    // Does not wait for the animation, so a quick press sends the resume ahead of its pause.
    // Pressed at 0.1 s, the resume goes out at 0.1 s, the pause at 0.35 s and the answer at 0.5 s.
    // GameManager remembers such an early resume and sets it off against the pause.
    _postResume();
}

void Dialog::_postResume()
{
    engine::NotificationCenter::getInstance()->post(NotificationNames::kNotifyResume);
    engine::log("PostNotify:%s", NotificationNames::kNotifyResume);
}

void Dialog::_answer(int buttonData)
{
    // An answer that switches screens would be dropped while a fade runs: it waits for the end.
    if (engine::Director::getInstance()->isInTransition()) {
        // Asks again with no delay until the fade is over. The layer is removed only further down,
        // so it is still there to carry the timer.
        scheduleOnce([this, buttonData](float) { _answer(buttonData); }, 0.0f, kAnswerKey);
        return;
    }
    // The callback may replace the scene; this dialog stays alive until the answer is given.
    engine::RefPtr<Dialog> keep(this);
    // Leaving the stage runs onExit, which clears the showing flag before the callback is called,
    // so the callback can open another dialog.
    removeFromParent(true);
    if (m_pCallback == nullptr) {
        return;
    }
    if (buttonData == kNegativeData) {
        m_pCallback->onNegativeClick(m_pUserData);
    } else if (buttonData == kPositiveData) {
        m_pCallback->onPositiveClick(m_pUserData);
    }
}
