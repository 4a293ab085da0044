/*
 * Clips a subtree by pushing a scissor rectangle on the renderer before the ordinary Node visit
 * and popping it afterwards.
 */
#include "engine/scene/ClippingRectNode.h"

#include "engine/render/Renderer.h"

namespace engine {

ClippingRectNode* ClippingRectNode::create()
{
    return createAutoreleased<ClippingRectNode>();
}

ClippingRectNode* ClippingRectNode::create(const Rect& clippingRect)
{
    return createAutoreleased<ClippingRectNode>(clippingRect);
}

bool ClippingRectNode::init()
{
    return true;
}

bool ClippingRectNode::init(const Rect& clippingRect)
{
    setClippingRegion(clippingRect);
    return true;
}

void ClippingRectNode::setClippingRegion(const Rect& clippingRect)
{
    m_clippingRect = clippingRect;
    m_hasClippingRect = true;
}

Rect ClippingRectNode::getClippingRegion() const
{
    // Worked out at each call, so without a rectangle of its own the clip follows later changes of
    // content size.
    return m_hasClippingRect ? m_clippingRect : Rect(Vec2::zero(), getContentSize());
}

void ClippingRectNode::visit(Renderer* renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
                             const Color3B& parentColor)
{
    if (!isVisible() || !m_clippingEnabled || renderer == nullptr) {
        Node::visit(renderer, parentToWorld, parentOpacity, parentColor);
        return;
    }
    // This transform serves the rectangle alone; Node::visit still gets the parent's.
    AffineTransform world = getNodeToParentTransform().then(parentToWorld);
    renderer->pushScissor(world.applyToRect(getClippingRegion()));
    Node::visit(renderer, parentToWorld, parentOpacity, parentColor);
    // Each push needs its pop, or the clip would reach nodes visited later.
    renderer->popScissor();
}

} // namespace engine
