/*
 * Puts home, camera and next buttons in one menu and sends every press through a single handler
 * that switches on the button's tag. Home raises a question whose answer returns to the bar
 * through its dialog callbacks, camera takes a photo and reports the result, and next has no
 * reaction here beyond the delegate's. Two static helpers let screens keep their scroll strips
 * clear of the bar without needing an instance of it.
 */
#include "Classes/Scene/ButtonsLayer.h"

#include "Classes/Component/STActionManager.h"
#include "Classes/Scene/ButtonsDelegate.h"
#include "Classes/Scene/Dialog.h"
#include "Classes/Scene/GameController.h"
#include "Classes/util/MusicDefine.h"
#include "Classes/util/NodeHelper.h"
#include "Classes/util/STVisibleRect.h"
#include "Classes/util/ScreenCapture.h"
#include "Classes/util/SoundUtil.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/ScrollView.h"

#include <algorithm>

using namespaceST::STVisibleRect;

namespace {

// 62 points in from the left edge of the layout space and 62 below the design screen's top.
constexpr float kHomeX = 62;
constexpr float kBarY = 706;
constexpr float kCameraStep = 110;
constexpr float kNextFromRight = 60;
// Half the bar buttons' pictures, should the home picture be missing.
constexpr float kButtonHalfHeight = 45;

// An opaque marker, not an address, so it must not be dereferenced. The click handlers here ignore
// it.
void* const kDialogUserData = reinterpret_cast<void*>(1);

} // namespace

ButtonsLayer* ButtonsLayer::create()
{
    return engine::createAutoreleased<ButtonsLayer>();
}

// The delegate is set before the bar joins the screen. With no screen given, the new bar is left
// to the autorelease pool.
ButtonsLayer* ButtonsLayer::addTo(engine::Node* screen, ButtonsDelegate* delegate, int zOrder)
{
    ButtonsLayer* bar = create();
    if (bar == nullptr || screen == nullptr) {
        return nullptr;
    }
    bar->setNextHidden();
    bar->setDelegate(delegate);
    screen->addChild(bar, zOrder);
    return bar;
}

// The menu has to exist first, because _addButton puts each button straight into it.
bool ButtonsLayer::init()
{
    if (!engine::Layer::init()) {
        return false;
    }
    m_pMenu = engine::Menu::create();

    // On a screen narrower than 4:3 the sides of the layout space are cut off; the buttons keep
    // their distance to the edges of what is shown instead, so none is cut in half.
    const float cutOff = std::max(0.0f, engine::Director::getInstance()->getVisibleOrigin().x);

    m_pHomeBtn = _addButton("UI/btn_home.png", kHomeTag);
    STVisibleRect::setPosition(m_pHomeBtn, kHomeX + cutOff, kBarY, false, false, true);

    m_pCameraBtn = _addButton("UI/btn_camera.png", kCameraTag);
    // Measured from where home really ended up, so the camera follows every shift applied to home
    // and stays 110 points to its right.
    m_pCameraBtn->setPosition(m_pHomeBtn->getPosition() + engine::Vec2(kCameraStep, 0));

    m_pNextBtn = _addButton("UI/btn_next.png", kNextTag);
    STVisibleRect::setPosition(m_pNextBtn, STVisibleRect::getRealDesignSize().width - kNextFromRight - cutOff, kBarY,
                               false, false, true);
    m_pNextBtn->setVisible(false);

    m_pMenu->setPosition(engine::Vec2::zero());
    addChild(m_pMenu);
    return true;
}

// Loads the home picture just to measure its height. Without the picture and with no vertical
// offset the result is 706 - 45 = 661.
float ButtonsLayer::getBarBottom()
{
    engine::Sprite* picture = engine::Sprite::create("UI/btn_home.png");
    const float half = picture != nullptr ? picture->getContentSize().height * 0.5f : kButtonHalfHeight;
    return kBarY + STVisibleRect::getDesignOffset().y - half;
}

// Call this after the strip has its final place and size, since it measures the strip's top edge
// as it stands now. With that edge at 700 and the bar's bottom at 661, a window 300 high is cut to
// 261. The overlap is measured in world points and taken off the strip's own height, so the two
// must share one scale.
void ButtonsLayer::keepBelowBar(engine::ScrollView* strip)
{
    if (strip == nullptr) {
        return;
    }
    const engine::Size view = strip->getViewSize();
    const float top = strip->convertToWorldSpace(engine::Vec2(0.0f, view.height)).y;
    const float under = top - getBarBottom();
    if (under <= 0.0f) {
        return;
    }
    // A strip that overlaps by more than its height ends up with an empty window, not a negative
    // one.
    strip->setViewSize(engine::Size(view.width, std::max(0.0f, view.height - under)));
}

engine::MenuItemSprite* ButtonsLayer::_addButton(const char* file, int tag)
{
    engine::MenuItemSprite* button = NodeHelper::menuItemSprite(file);
    button->setTarget(this, &ButtonsLayer::_onBtnClicked);
    button->setTag(tag);
    m_pMenu->addChild(button);
    return button;
}

void ButtonsLayer::setNextHidden()
{
    m_pNextBtn->setVisible(false);
}

// The bar acts first, then the delegate is told, and the button sound comes last. By the time the
// delegate hears of a camera press the photo has been taken and its result dialog requested; for
// home, the question has only been put up.
void ButtonsLayer::_onBtnClicked(engine::Ref* sender)
{
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (button == nullptr) {
        return;
    }
    engine::log("ButtonsLayer::_onBtnClicked");
    button->runAction(STActionManager::getJellyAction());
    switch (button->getTag()) {
    case kHomeTag:
        _askStartOver();
        break;
    case kCameraTag:
        SoundUtil::getInstance()->playEffect(kSound_26_camera);
        _screenShot();
        break;
    default:
        break;
    }
    // Told at once, also for home: the screen does not wait for the answer.
    if (m_pDelegate != nullptr) {
        m_pDelegate->onButtonClicked(button);
    }
    SoundUtil::getInstance()->playEffect(kSound_button);
}

// The question is added to the screen, not to the bar, so its z-order counts among the screen's
// own children.
void ButtonsLayer::_askStartOver()
{
    engine::Node* screen = getParent();
    if (screen == nullptr) {
        engine::log("ButtonsLayer::_askStartOver==>the bar is on no screen");
        return;
    }
    Dialog* dialog = Dialog::create(engine::Size(Dialog::kWidth, Dialog::kHeight), kDialogUserData, 2);
    if (dialog == nullptr) {
        return;
    }
    dialog->setContentText("Are you sure you want to start over?");
    dialog->setPositiveBtnText("YES");
    dialog->setNegativeBtnText("NO");
    dialog->setCallback(this);
    screen->addChild(dialog, kQuestionZOrder);
}

// The bar comes back whether or not saving worked, and the result dialog is raised only
// afterwards, so it cannot appear in its own photo.
void ButtonsLayer::_screenShot()
{
    // The buttons are never part of the photo.
    setVisible(false);
    bool saved = ScreenCapture::saveScreenToAlumn(getParent());
    setVisible(true);
    _showPhotoResult(saved);
}

// Goes on the running scene rather than the bar's screen. No callback is set, so pressing OK does
// not reach onPositiveClick and cannot send the player home.
void ButtonsLayer::_showPhotoResult(bool saved)
{
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (scene == nullptr) {
        engine::log("ButtonsLayer::_showPhotoResult==>no running scene to tell the player on");
        return;
    }
    Dialog* dialog = Dialog::create(engine::Size(Dialog::kWidth, Dialog::kHeight), kDialogUserData, 1);
    if (dialog == nullptr) {
        return;
    }
    dialog->setContentText(saved ? kPhotoSavedText : kPhotoFailedText);
    dialog->setPositiveBtnText("OK");
    scene->addChild(dialog, kPhotoResultZOrder);
}

// The start-over question is the only dialog that names this bar as its callback, so there is no
// need to check which dialog is answering. Giving the photo dialog the same callback would make
// its OK go home.
void ButtonsLayer::onPositiveClick(void* userData)
{
    GameController::getInstance()->enterHomeScene();
}

void ButtonsLayer::onNegativeClick(void* userData) {}
