// An overlay drawn on a patient (dirt, a splinter, a net, a sore) that fades a step at a time as a
// tool works on it, and tells its delegate 0.75 s after it has fully faded.
#pragma once

#include <string>

#include "engine/scene/Sprite.h"

class FadeSprite;

enum FadeSpriteType : int {
    kFadeSpriteTypeFadeOut = 1,
    kFadeSpriteTypeFadeIn = 2,
};

class FadeSpriteDelegate {
public:
    virtual ~FadeSpriteDelegate() = default;
    virtual void onTargetFadeDone(FadeSprite* /*sprite*/) {}
};

class FadeSprite : public engine::Sprite {
public:
    static constexpr float kFadeDoneDelay = 0.75f;

    FadeSprite() = default;
    // Auto-released; nullptr when the picture cannot be loaded. Any type but fade-in fades out.
    static FadeSprite* create(const std::string& file, FadeSpriteType type);
    bool init(const std::string& file, FadeSpriteType type);

    void setDelegate(FadeSpriteDelegate* delegate) { m_pDelegate = delegate; }
    FadeSpriteDelegate* getDelegate() const { return m_pDelegate; }
    FadeSpriteType getType() const { return m_eType; }

    // One unit of work: opacity moves by amount towards the type's limit. Reaching the limit
    // asks for one report 0.75 s later; requests while one is pending neither add nor postpone.
    void updateFade(unsigned int amount);

private:
    bool _fadesIn() const { return m_eType == kFadeSpriteTypeFadeIn; }
    void _checkFadeDone();
    void _callFadeDoneDelegate();

    FadeSpriteType m_eType = kFadeSpriteTypeFadeOut;
    FadeSpriteDelegate* m_pDelegate = nullptr;
};
