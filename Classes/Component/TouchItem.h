// A plain tap target: when a touch begins inside its box it tells its one listener and swallows
// the touch. The bees waiting in the rescue house are touch items.
#pragma once

#include <string>

#include "engine/input/Touch.h"
#include "engine/input/TouchDelegate.h"
#include "engine/scene/Sprite.h"

class TouchItem;

class TouchItemdelegate {
public:
    virtual ~TouchItemdelegate() = default;
    virtual void onItemDidInTouch(TouchItem* /*item*/) {}
};

class TouchItem : public engine::Sprite, public engine::TouchDelegate {
public:
    static constexpr int kTouchPriority = 100;

    TouchItem() = default;
    // Auto-released; nullptr when the picture cannot be loaded.
    static TouchItem* create(const std::string& file);
    bool init(const std::string& file);

    void setDelegate(TouchItemdelegate* delegate) { m_pDelegate = delegate; }
    TouchItemdelegate* getDelegate() const { return m_pDelegate; }

    // Compares the world location with the box in the parent's space: the items sit on an
    // untransformed layer, where the two agree.
    bool touchBegan(engine::Touch* touch) override;

    void onEnter() override;
    void onExit() override;

private:
    TouchItemdelegate* m_pDelegate = nullptr;
};
