/*
 * Gives a screen its background, its two-button questions and its links to the game-wide services.
 * While on stage it is registered for the back key and for kPauseGame and kResumeGame, and onEnter
 * and onExit must keep these registrations paired. The back key opens a Dialog with this layer as
 * the callback, and a YES comes back through onPositiveClick, which goes home.
 */
#include "Classes/Scene/GameLayerBase.h"

#include "Classes/Component/IdleHint.h"
#include "Classes/Scene/Dialog.h"
#include "Classes/Scene/GameController.h"
#include "Classes/Scene/IdleHintTargets.h"
#include "Classes/Scene/KeypadDispatchCenter.h"
#include "Classes/Scene/NotificationNames.h"
#include "Classes/util/IdleHintSwitch.h"
#include "Classes/util/STVisibleRect.h"
#include "engine/base/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespaceST::STVisibleRect;

namespace {

// Handed back by the start-over question.
void* const kStartOverUserData = reinterpret_cast<void*>(1);

} // namespace

bool GameLayerBase::initWithBgFileName(const char* path)
{
    if (!engine::Layer::init()) {
        return false;
    }
    m_pBg = engine::Sprite::createOrPlaceholder(path != nullptr ? path : "");
    addChild(m_pBg, 0, kBackgroundTag);
    engine::Vec2 centre = STVisibleRect::getDesignCeneter();
    STVisibleRect::setPosition(m_pBg, centre.x, centre.y);
    m_pBg->setScale(STVisibleRect::getRealDesignScale());
    return true;
}

void GameLayerBase::onNegativeClick(void* userData) {}

// Does not look at userData, so a screen that asks a different question through _askQuestion has
// to override this, or its YES goes home too.
void GameLayerBase::onPositiveClick(void* userData)
{
    GameController::getInstance()->enterHomeScene();
}

// Pauses this layer and the background only. Other children are not reached from here, so a screen
// with moving children of its own has to extend this and onResume.
void GameLayerBase::onPause()
{
    pause();
    if (m_pBg != nullptr) {
        m_pBg->pause();
    }
}

void GameLayerBase::onResume()
{
    resume();
    if (m_pBg != nullptr) {
        m_pBg->resume();
    }
}

void GameLayerBase::onEnter()
{
    engine::Layer::onEnter();
    engine::log("GameLayerBase::onEnter==>%p", static_cast<void*>(this));
    // This registration and the two observers refer to this layer by address, so onExit has to
    // undo all three before the layer can go away.
    KeypadDispatchCenter::getInstance()->addDelegate(this);
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    center->addObserver(this, NotificationNames::kPauseGame, [this] { onPause(); });
    center->addObserver(this, NotificationNames::kResumeGame, [this] { onResume(); });
}

void GameLayerBase::onEnterTransitionDidFinish()
{
    engine::Layer::onEnterTransitionDidFinish();
    if (IdleHintSwitch::isOn()) {
        // Done only once the fade has ended, and attached to the parent node rather than to this
        // layer.
        IdleHint::attachTo(getParent(), IdleHintTargets::find, IdleHintTargets::isBlocked);
    }
}

void GameLayerBase::onExit()
{
    KeypadDispatchCenter::getInstance()->removeDelegate(this);
    engine::log("GameLayerBase::onExit==>%p", static_cast<void*>(this));
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    center->removeObserver(this, NotificationNames::kPauseGame);
    center->removeObserver(this, NotificationNames::kResumeGame);
    engine::Layer::onExit();
}

void GameLayerBase::keyBackClicked()
{
    engine::log("keyBackClicked");
    _askQuestion("Are you sure you want to start over?", "YES", "NO", kStartOverUserData);
}

void GameLayerBase::_askQuestion(const char* content, const char* positive, const char* negative, void* userData)
{
    Dialog* dialog = Dialog::create(engine::Size(Dialog::kWidth, Dialog::kHeight), userData, 2);
    // Another dialog is showing: the question is dropped, not kept for later.
    if (dialog == nullptr) {
        return;
    }
    dialog->setContentText(content);
    dialog->setPositiveBtnText(positive);
    dialog->setNegativeBtnText(negative);
    dialog->setCallback(this);
    // Adding the dialog keeps it alive, since create returns an autoreleased object, and the high
    // order draws it above the screen's other children.
    addChild(dialog, kDialogZOrder);
}

// Passes a missing layer on as a missing scene, which GameController::_switchTo takes as a failed
// build and stays on the current screen.
engine::Scene* GameLayerBase::wrapInScene(GameLayerBase* layer)
{
    if (layer == nullptr) {
        return nullptr;
    }
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}
