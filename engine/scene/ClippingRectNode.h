// A node whose subtree is drawn only inside a rectangle of its own space, by the scissor test.
// Clipping nodes nest (the inner one clips to the overlap) and work inside render targets.
// The rectangle is kept axis-aligned on screen: under a rotation it clips to its bounding box.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class ClippingRectNode : public Node {
public:
    ClippingRectNode() = default;
    // Clips to its content rectangle (0, 0, content size) until a clipping rectangle is set.
    static ClippingRectNode* create();
    static ClippingRectNode* create(const Rect& clippingRect);
    bool init();
    bool init(const Rect& clippingRect);

    void setClippingRegion(const Rect& clippingRect);
    // The rectangle in the node's space.
    Rect getClippingRegion() const;
    void setClippingEnabled(bool enabled) { m_clippingEnabled = enabled; }
    bool isClippingEnabled() const { return m_clippingEnabled; }

    void visit(Renderer* renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
               const Color3B& parentColor) override;

private:
    Rect m_clippingRect;
    bool m_hasClippingRect = false;
    bool m_clippingEnabled = true;
};

} // namespace engine
