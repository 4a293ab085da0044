/*
 * Turns each unit of tool work into a clamped opacity step and, once the limit is reached,
 * schedules a delayed report to the delegate.
 */
#include "Classes/Component/FadeSprite.h"

#include <algorithm>
#include <cstdint>

namespace {
constexpr const char* kFadeDoneKey = "FadeSprite::fadeDone";
constexpr int64_t kOpaque = 255;
} // namespace

FadeSprite* FadeSprite::create(const std::string& file, FadeSpriteType type)
{
    return engine::createAutoreleased<FadeSprite>(file, type);
}

bool FadeSprite::init(const std::string& file, FadeSpriteType type)
{
    if (!initWithFile(file)) {
        return false;
    }
    m_eType = type;
    setOpacity(_fadesIn() ? 0 : 255);
    return true;
}

void FadeSprite::updateFade(unsigned int amount)
{
    const int64_t opacity = getOpacity();
    // Worked out in 64 bits so that neither direction wraps: at opacity 10 an amount of 25 gives
    // -15, which is clamped to 0.
    const int64_t next =
        _fadesIn() ? std::min(opacity + amount, kOpaque) : std::max(opacity - int64_t{amount}, int64_t{0});
    setOpacity(static_cast<uint8_t>(next));
    _checkFadeDone();
}

void FadeSprite::_checkFadeDone()
{
    const bool done = _fadesIn() ? getOpacity() == kOpaque : getOpacity() == 0;
    // The key holds back a second report while one is pending; work done after it has fired asks
    // for another.
    if (!done || isScheduled(kFadeDoneKey)) {
        return;
    }
    scheduleOnce([this](float) { _callFadeDoneDelegate(); }, kFadeDoneDelay, kFadeDoneKey);
}

void FadeSprite::_callFadeDoneDelegate()
{
    if (m_pDelegate != nullptr) {
        m_pDelegate->onTargetFadeDone(this);
    }
}
