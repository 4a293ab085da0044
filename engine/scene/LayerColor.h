// A layer that fills its rectangle with one colour and opacity (the fade transition's black,
// dialog backdrops, transparent boxes that carry animations).
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/Quad.h"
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

    // A node drawn after this layer (a child of it, or of its parent) whose opaque interior covers
    // part of it: the colour is left out there, the cover hides it anyway. nullptr for none.
    void setCutOut(Node* cover) { m_cover = cover; }

private:
    // The cover's opaque interior in world points, or empty when it cannot be trusted this frame.
    Rect coveredInWorld(const Renderer& renderer, const AffineTransform& nodeToWorld) const;
    // The layer's rectangle in world points, in its premultiplied colour.
    Quad wholeQuad(const AffineTransform& nodeToWorld) const;
    // Black, blended over what is below and not opaque: the layer only darkens what it covers.
    bool isBlackDim() const;

    BlendFunc m_blend = BlendFunc::premultiplied();
    RefPtr<Node> m_cover;
};

} // namespace engine
