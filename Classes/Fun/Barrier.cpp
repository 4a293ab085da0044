#include "Classes/Fun/Barrier.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"

namespace {

constexpr float kPressZoom = 0.1f;

} // namespace

Barrier* Barrier::create(const BarrierName& name)
{
    return engine::createAutoreleased<Barrier>(name);
}

bool Barrier::init(const BarrierName& name)
{
    m_name = name;
    // The button takes the picture's own size as its preferred size.
    return ControlButton::init(engine::NineSliceSprite::create(name.wrongImage));
}

void Barrier::setType(BarrierType type)
{
    engine::log("Barrier::setType %d", static_cast<int>(type));
    m_eType = type;
    if (type == kBarrierTypeEmpty) {
        setVisible(false);
        setTouchEnabled(false);
        return;
    }
    setVisible(true);
    engine::NineSliceSprite* background = getBackgroundSpriteForType(type);
    if (background != nullptr) {
        setBackgroundSpriteForState(background, engine::ControlState::Normal);
    }
}

engine::NineSliceSprite* Barrier::getBackgroundSpriteForType(BarrierType type) const
{
    const std::string* path = nullptr;
    if (type == kBarrierTypeWrong) {
        path = &m_name.wrongImage;
    } else if (type == kBarrierTypeTarget) {
        path = &m_name.targetImage;
    }
    if (path == nullptr) {
        engine::log("Barrier::getBackgroundSpriteForType==>no picture for type %d", static_cast<int>(type));
        return nullptr;
    }
    engine::NineSliceSprite* background = engine::NineSliceSprite::create(*path);
    if (background != nullptr) {
        background->setPreferredSize(background->getOriginalSize());
    }
    return background;
}

void Barrier::setStep(int n)
{
    engine::log("setStep %d", n);
    m_iCurrentStep = n;
    if (n == m_iTouchableStep && m_eType != kBarrierTypeEmpty) {
        engine::log("setStep setTouchEnabled");
        setTouchEnabled(true);
        return;
    }
    setTouchEnabled(false);
}

void Barrier::stepLeft(float duration, const engine::Vec2& offset)
{
    runAction(engine::Sequence::create({
        engine::MoveBy::create(duration, offset),
        engine::CallFunc::create([this] { stepDoneCheck(); }),
    }));
    ++m_iCurrentStep;
}

void Barrier::stepDoneCheck()
{
    if (m_iCurrentStep == m_iTouchableStep && m_eType != kBarrierTypeEmpty) {
        setTouchEnabled(true);
        engine::log("setTouchEnabled(true);  stepDoneCheck %d", m_iTouchableStep);
    } else {
        setTouchEnabled(false);
    }
    if (m_iCurrentStep != m_iStepDoneCount) {
        return;
    }
    m_iCurrentStep = 0;
    setPosition(m_startPosition);
    if (m_pDelegate != nullptr) {
        m_pDelegate->onBarrierDidBacktoStartLocation(this);
    }
}

void Barrier::setScale(float scale)
{
    engine::Node::setScale(scale);
    m_fBaseScale = scale;
}

void Barrier::setHighlighted(bool highlighted)
{
    // The control's own state and look, without the button's zoom relative to 1.
    Control::setHighlighted(highlighted);
    stopActionByTag(kZoomActionTag);
    needsLayout();
    if (!getZoomOnTouchDown()) {
        return;
    }
    const bool zoomIn = isHighlighted() && isEnabled() && !isSelected();
    engine::Action* zoom = engine::ScaleTo::create(kZoomDuration, zoomIn ? m_fBaseScale + kPressZoom : m_fBaseScale);
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
}

void Barrier::abandonPress()
{
    const bool pressed = isPushed();
    ControlButton::abandonPress();
    if (!pressed) {
        return;
    }
    stopActionByTag(kZoomActionTag);
    engine::Node::setScale(m_fBaseScale);
}
