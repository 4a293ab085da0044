// Fits the 1024 x 768 design screen into the real one: computed once at launch, it keeps the
// design rectangle centred and whole on any screen shape and pins chosen nodes to screen edges.
#pragma once

#include "engine/base/Geometry.h"

namespace engine {
class Node;
}

namespace namespaceST {

class STVisibleRect {
public:
    STVisibleRect() = delete;

    // Stores the sizes and derives the real design scale, size and offset from them.
    static void setupVisibleRect(const engine::Size& frameSize, const engine::Size& designSize);

    // Places a design point in the centred design rectangle; top/bottom and left/right move it
    // by the offset once more towards that screen edge (top wins over bottom, left over right).
    static void setPosition(engine::Node* node, float x, float y, bool top = false, bool bottom = false,
                            bool left = false, bool right = false);

    static const engine::Size& getDesignSize();
    static const engine::Size& getRealDesignSize();
    static float getRealDesignScale();
    static const engine::Vec2& getDesignOffset();
    // The centre of the design screen, without the offset (setPosition adds it).
    static engine::Vec2 getDesignCeneter();
    static const engine::Size& getFrameSize();
};

} // namespace namespaceST
