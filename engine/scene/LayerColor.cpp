#include "engine/scene/LayerColor.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ClippingRectNode.h"

namespace engine {

LayerColor* LayerColor::create(const Color4B& color)
{
    Size size = Director::getInstance()->getWinSize();
    return create(color, size.width, size.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height)
{
    return createAutoreleased<LayerColor>(color, width, height);
}

bool LayerColor::init(const Color4B& color, float width, float height)
{
    // Layer::init sets the window's size, so it has to run before the layer's own size is set.
    Layer::init();
    setContentSize(Size(width, height));
    setColor(Color3B{color.r, color.g, color.b});
    setOpacity(color.a);
    return true;
}

Rect LayerColor::coveredInWorld(const Renderer& renderer, const AffineTransform& nodeToWorld) const
{
    const Node* cover = m_cover.get();
    if (cover == nullptr || m_blend != BlendFunc::premultiplied() || !cover->isVisibleInTree() ||
        cover->getDisplayedOpacity() != 255) {
        return Rect();
    }
    const Rect interior = cover->getOpaqueInterior();
    if (interior.size.width <= 0.0f || interior.size.height <= 0.0f) {
        return Rect();
    }
    // Up from the cover to this layer (a child of it drawn above it) or to this layer's parent (a
    // sibling drawn after it), with nothing on the way that clips.
    AffineTransform coverToWorld = AffineTransform::identity();
    const Node* node = cover;
    while (node != nullptr && node->getParent() != this && node->getParent() != getParent()) {
        if (dynamic_cast<const ClippingRectNode*>(node) != nullptr) {
            return Rect();
        }
        coverToWorld = coverToWorld.then(node->getNodeToParentTransform());
        node = node->getParent();
    }
    if (node == nullptr || dynamic_cast<const ClippingRectNode*>(node) != nullptr) {
        return Rect();
    }
    coverToWorld = coverToWorld.then(node->getNodeToParentTransform());
    if (node->getParent() == this) {
        if (node->getLocalZOrder() < 0) {
            return Rect(); // drawn before this layer
        }
        coverToWorld = coverToWorld.then(nodeToWorld);
    } else {
        const std::vector<Node*>& siblings = getParent()->getChildren();
        const auto mine = std::find(siblings.begin(), siblings.end(), this);
        if (std::find(mine, siblings.end(), node) == siblings.end()) {
            return Rect(); // drawn before this layer
        }
        coverToWorld = coverToWorld.then(getParentToNodeTransform()).then(nodeToWorld);
    }
    // Only an upright cover leaves a rectangle.
    if (coverToWorld.b != 0.0f || coverToWorld.c != 0.0f) {
        return Rect();
    }
    // Where the cover draws itself: pictures one texel a pixel go on whole pixels.
    return renderer.onWholePixels(coverToWorld).applyToRect(interior);
}

Quad LayerColor::wholeQuad(const AffineTransform& nodeToWorld) const
{
    const Size& size = getContentSize();
    const float a = m_drawOpacity / 255.0f;
    const auto premultiplied = [a](uint8_t c) { return static_cast<uint8_t>(c * a + 0.5f); };
    const Vec2 corners[4] = {{0.0f, 0.0f}, {size.width, 0.0f}, {0.0f, size.height}, {size.width, size.height}};
    Quad quad{};
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = nodeToWorld.apply(corners[i]);
        quad.corners[i] = QuadVertex{p.x,
                                     p.y,
                                     0.0f,
                                     0.0f,
                                     premultiplied(m_drawColor.r),
                                     premultiplied(m_drawColor.g),
                                     premultiplied(m_drawColor.b),
                                     m_drawOpacity};
    }
    return quad;
}

bool LayerColor::isBlackDim() const
{
    // A black layer only darkens what is below it, as long as it is not opaque.
    return m_drawColor.r == 0 && m_drawColor.g == 0 && m_drawColor.b == 0 && m_blend == BlendFunc::premultiplied() &&
           m_drawOpacity < 255;
}

void LayerColor::draw(Renderer* renderer, const AffineTransform& nodeToWorld)
{
    if (renderer == nullptr || m_drawOpacity == 0) {
        return;
    }
    const Size& size = getContentSize();
    const Quad layer = wholeQuad(nodeToWorld);
    const QuadVertex colour = layer.corners[0];
    const auto fill = [&](const Rect& world) {
        if (world.size.width <= 0.0f || world.size.height <= 0.0f) {
            return;
        }
        Quad quad{};
        const float xs[2] = {world.getMinX(), world.getMaxX()};
        const float ys[2] = {world.getMinY(), world.getMaxY()};
        for (int i = 0; i < 4; ++i) {
            quad.corners[i] = colour;
            quad.corners[i].x = xs[i & 1];
            quad.corners[i].y = ys[i >> 1];
        }
        renderer->drawColorQuad(quad, m_blend);
    };
    const bool upright = nodeToWorld.b == 0.0f && nodeToWorld.c == 0.0f;
    const Rect whole = upright ? nodeToWorld.applyToRect(Rect(0.0f, 0.0f, size.width, size.height)) : Rect();
    // The strips around the hole share its edges, so every pixel is either coloured as before or
    // has its centre in the hole, where the cover's opaque pixel replaces it.
    const Rect hole = upright ? coveredInWorld(*renderer, nodeToWorld).intersection(whole) : Rect();
    // A dialog's backdrop mostly stands still (its dim may be fading in, its panel coming in): the
    // renderer may show the same pixels again, those below the dim and those with it.
    if (m_cover) {
        renderer->keepBackdrop(Renderer::Backdrop::Below, isBlackDim());
    }
    const bool holed = hole.size.width > 0.0f && hole.size.height > 0.0f;
    if (holed) {
        // Nor is what was drawn before under the hole worth drawing.
        renderer->coverAhead(hole);
    }
    // The renderer can draw what is below darker instead of blending the layer over every pixel.
    if (isBlackDim() && renderer->darkenHeld(layer, m_blend)) {
        // The pixels below come out darkened: no layer is left to blend over them, nor to keep.
        return;
    }
    if (holed) {
        fill(Rect(whole.getMinX(), whole.getMinY(), whole.size.width, hole.getMinY() - whole.getMinY()));
        fill(Rect(whole.getMinX(), hole.getMaxY(), whole.size.width, whole.getMaxY() - hole.getMaxY()));
        fill(Rect(whole.getMinX(), hole.getMinY(), hole.getMinX() - whole.getMinX(), hole.size.height));
        fill(Rect(hole.getMaxX(), hole.getMinY(), whole.getMaxX() - hole.getMaxX(), hole.size.height));
    } else {
        renderer->drawColorQuad(layer, m_blend);
    }
    if (m_cover) {
        renderer->keepBackdrop(Renderer::Backdrop::Dimmed);
    }
}

} // namespace engine
