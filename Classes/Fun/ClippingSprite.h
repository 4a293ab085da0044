// A sprite shown only inside its own rectangle; it can slide the sprite down out of sight and then
// remove itself. The hopping bee sinks into the ground or the water this way.
#pragma once

#include "engine/scene/ClippingRectNode.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {
class Sprite;
}

class ClippingSprite : public engine::ClippingRectNode {
public:
    ClippingSprite() = default;
    // Auto-released; nullptr without a frame.
    static ClippingSprite* createWithSpriteFrame(engine::SpriteFrame* frame);
    bool init(engine::SpriteFrame* frame);

    // The sprite moves down by its own height over the duration, then the node removes itself.
    void disappear(float duration);
    void removeSelf();

    engine::Sprite* getInnerSprite() const { return m_pInnerSprite; }

private:
    engine::Sprite* m_pInnerSprite = nullptr; // a child
};
