// A layer that fills its rectangle with one colour and opacity (the fade transition's black,
// dialog backdrops, transparent boxes that carry animations).
#pragma once

#include "engine/render/BlendFunc.h"
#include "engine/scene/Layer.h"

namespace engine {

class LayerColor : public Layer {
public:
    LayerColor() = default;
    // Full layout size.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init(const Color4B& color, float width, float height);

    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    void draw(Renderer* renderer, const AffineTransform& nodeToWorld) override;


private:
    BlendFunc m_blend = BlendFunc::premultiplied();
};

} // namespace engine
