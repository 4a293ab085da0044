#include "Classes/Scene/ExtensionLayer.h"

#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/ui/Menu.h"

namespace {

// One captured touch at a time, across every extension layer of the process.
bool s_bTouchInProgress = false;

} // namespace

bool ExtensionLayer::init(const engine::Color4B& color)
{
    const engine::Size& size = engine::Director::getInstance()->getWinSize();
    if (!engine::LayerColor::init(color, size.width, size.height)) {
        return false;
    }
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

void ExtensionLayer::onEnter()
{
    s_bTouchInProgress = false;
    m_iCapturedId = kNoTouch;
    engine::LayerColor::onEnter();
}

void ExtensionLayer::onExit()
{
    // Leaving with its finger still down: that finger's end will never come here.
    if (m_iCapturedId != kNoTouch) {
        m_iCapturedId = kNoTouch;
        s_bTouchInProgress = false;
    }
    engine::LayerColor::onExit();
}

bool ExtensionLayer::touchBegan(engine::Touch* touch)
{
    if (s_bTouchInProgress) {
        return true;
    }
    s_bTouchInProgress = true;
    m_iCapturedId = touch->getId();
    m_bMenuHasTouch = m_pMenu != nullptr && m_pMenu->touchBegan(touch);
    return true;
}

void ExtensionLayer::touchMoved(engine::Touch* touch)
{
    if (m_bMenuHasTouch && m_pMenu != nullptr) {
        m_pMenu->touchMoved(touch);
    }
}

void ExtensionLayer::touchEnded(engine::Touch* touch)
{
    if (!_endsCapture(touch)) {
        return;
    }
    if (m_bMenuHasTouch && m_pMenu != nullptr) {
        m_pMenu->touchEnded(touch);
        m_bMenuHasTouch = false;
    }
}

void ExtensionLayer::touchCancelled(engine::Touch* touch)
{
    if (!_endsCapture(touch)) {
        return;
    }
    if (m_bMenuHasTouch && m_pMenu != nullptr) {
        m_pMenu->touchCancelled(touch);
        m_bMenuHasTouch = false;
    }
}

bool ExtensionLayer::_endsCapture(engine::Touch* touch)
{
    // Another finger, swallowed while the captured one was down, lifting: the capture goes on.
    if (touch == nullptr || touch->getId() != m_iCapturedId) {
        return false;
    }
    m_iCapturedId = kNoTouch;
    s_bTouchInProgress = false;
    return true;
}
