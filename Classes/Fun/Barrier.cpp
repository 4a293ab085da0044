/*
 * Runs one stone of the grid: its kind picks the picture and whether it shows, and a step counter
 * decides when it takes taps. A move to the left raises the counter at once and ends in a check,
 * which sets touch, wraps the stone to its start position at the set count and tells the delegate.
 * A press counts only on solid pixels that no higher stone covers. The press zoom works from a
 * stored resting scale, so stones of different sizes can share the code.
 */
#include "Classes/Fun/Barrier.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/input/Touch.h"
#include "engine/render/Image.h"

#include <algorithm>
#include <map>

namespace {

constexpr float kPressZoom = 0.1f;
// Alpha from which a pixel of a stone's picture counts as the stone.
constexpr uint8_t kSolidAlpha = 64;

// The pixels of each stone picture, read once: only a few pictures, a few hundred pixels wide.
const engine::Image* shapeOf(const std::string& picture)
{
    // Whatever the load returns is stored, null included, so a picture that could not be read is
    // not tried again and callers must check for null. The map has no lock, so calls must stay on
    // one thread.
    static std::map<std::string, engine::RefPtr<engine::Image>> shapes;
    auto found = shapes.find(picture);
    if (found == shapes.end()) {
        found = shapes.emplace(picture, engine::RefPtr<engine::Image>(engine::Image::createWithPngFile(picture))).first;
    }
    return found->second.get();
}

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
    // Touch is not turned on here: a stone that was empty stays off until setStep or stepDoneCheck
    // next compares the steps.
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
    // The counter is already raised when the check runs at the end of the move. In the grid a
    // stone at step 3 goes to 4 here, and the check then finds 4 and wraps it.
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
    // Counter and position go back together, before the delegate is told, so the delegate meets a
    // stone already at its start. Setting the position outright also drops any rounding left by
    // the moves.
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
    // A zoom still running would pull the scale against the new one, so it is stopped by its tag
    // first.
    stopActionByTag(kZoomActionTag);
    needsLayout();
    if (!getZoomOnTouchDown()) {
        return;
    }
    // A stone resting at 0.8 grows to 0.9 while pressed and returns to 0.8 on release.
    const bool zoomIn = isHighlighted() && isEnabled() && !isSelected();
    engine::Action* zoom = engine::ScaleTo::create(kZoomDuration, zoomIn ? m_fBaseScale + kPressZoom : m_fBaseScale);
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
}

void Barrier::abandonPress()
{
    // Read before the base call, which may clear the pushed state.
    const bool pressed = isPushed();
    ControlButton::abandonPress();
    if (!pressed) {
        return;
    }
    stopActionByTag(kZoomActionTag);
    engine::Node::setScale(m_fBaseScale);
}

bool Barrier::showsAt(const engine::Vec2& world) const
{
    if (m_eType == kBarrierTypeEmpty || !isVisible()) {
        return false;
    }
    const engine::Size size = getContentSize();
    const engine::Vec2 local = convertToNodeSpace(world);
    const engine::Image* shape = shapeOf(m_eType == kBarrierTypeTarget ? m_name.targetImage : m_name.wrongImage);
    if (shape == nullptr || size.width <= 0.0f || size.height <= 0.0f) {
        // Without its pixels the whole box is the stone.
        return engine::Rect(engine::Vec2::zero(), size).containsPoint(local);
    }
    // The point is scaled from the stone's box to picture pixels, with y turned over because
    // picture rows run from the top. In a 200 by 100 box with a picture of that size, the local
    // point (50, 75) reads pixel (50, 25).
    const int x = static_cast<int>(local.x / size.width * static_cast<float>(shape->getWidth()));
    const int y = static_cast<int>((1.0f - local.y / size.height) * static_cast<float>(shape->getHeight()));
    return shape->getPixel(x, y).a >= kSolidAlpha;
}

bool Barrier::touchBegan(engine::Touch* touch)
{
    if (touch == nullptr || !showsAt(touch->getLocation())) {
        return false;
    }
    // A stone drawn over this one where the finger is: the child touches that one.
    const engine::Node* parent = getParent();
    if (parent != nullptr) {
        const auto& siblings = parent->getChildren();
        const auto self = std::find(siblings.begin(), siblings.end(), this);
        for (auto it = siblings.begin(); it != siblings.end(); ++it) {
            auto* other = dynamic_cast<const Barrier*>(*it);
            if (other == nullptr || other == this) {
                continue;
            }
            // A higher order wins, and with equal order the later child does. In the grid row 0
            // has order 3 and row 2 has order 1, so where both show, row 0 gets the press.
            const bool above = other->getLocalZOrder() > getLocalZOrder() ||
                               (other->getLocalZOrder() == getLocalZOrder() && it > self);
            if (above && other->showsAt(touch->getLocation())) {
                return false;
            }
        }
    }
    return ControlButton::touchBegan(touch);
}
