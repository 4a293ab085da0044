/*
 * Holds one process-wide set of layout values, filled by setupVisibleRect() and read by
 * setPosition() and the getters. Setup has to come before nodes are placed: setPosition() uses the
 * offset of the moment and remembers no node, so a later setup moves nothing already placed.
 */
#include "Classes/util/STVisibleRect.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace namespaceST {
namespace {

struct VisibleRectValues {
    engine::Size designSize;
    engine::Size frameSize;
    float realDesignScale = 0.0f;
    engine::Size realDesignSize;
    engine::Vec2 designOffset;
};

VisibleRectValues s_values;

} // namespace

void STVisibleRect::setupVisibleRect(const engine::Size& frameSize, const engine::Size& designSize)
{
    s_values.designSize = designSize;
    s_values.frameSize = frameSize;
    if (frameSize.width <= 0 || frameSize.height <= 0 || designSize.width <= 0 || designSize.height <= 0) {
        // A zero size would divide by zero; lay the game out as on a screen of the design's shape.
        engine::log("STVisibleRect::setupVisibleRect==>frame %.0f x %.0f or design %.0f x %.0f is empty; using scale 1",
                    frameSize.width, frameSize.height, designSize.width, designSize.height);
        // Scale 1 makes the offset zero, so setPosition() then leaves coordinates as given.
        s_values.realDesignScale = 1.0f;
    } else {
        float sx = frameSize.width / designSize.width;
        float sy = frameSize.height / designSize.height;
        // Larger axis scale over the smaller, so never below 1 whichever way the shapes differ. A
        // 1920 x 1080 frame with a 1024 x 768 design gives 1.875 / 1.40625 = 1.333.
        s_values.realDesignScale = std::max(sx, sy) / std::min(sx, sy);
    }
    float s = s_values.realDesignScale;
    s_values.realDesignSize = engine::Size(designSize.width * s, designSize.height * s);
    // Half of the growth on each axis. At scale 1.333 the 1024 x 768 design becomes about 1365.3 x
    // 1024, so the offset is about (170.7, 128).
    s_values.designOffset = engine::Vec2((designSize.width * s - designSize.width) * 0.5f,
                                         (designSize.height * s - designSize.height) * 0.5f);
}

void STVisibleRect::setPosition(engine::Node* node, float x, float y, bool top, bool bottom, bool left, bool right)
{
    if (node == nullptr) {
        return;
    }
    const engine::Vec2& offset = s_values.designOffset;
    float X = x + offset.x;
    float Y = y + offset.y;
    // With offset.y = 128, y = 700 becomes 828 when centred, 956 with top and 700 again with
    // bottom.
    if (top) {
        Y += offset.y;
    } else if (bottom) {
        Y -= offset.y;
    }
    if (left) {
        X -= offset.x;
    } else if (right) {
        X += offset.x;
    }
    node->setPosition(X, Y);
}

// Hands out a reference to the shared values, so one kept by a caller shows the new size after
// another setup.
const engine::Size& STVisibleRect::getDesignSize()
{
    return s_values.designSize;
}

const engine::Size& STVisibleRect::getRealDesignSize()
{
    return s_values.realDesignSize;
}

float STVisibleRect::getRealDesignScale()
{
    return s_values.realDesignScale;
}

const engine::Vec2& STVisibleRect::getDesignOffset()
{
    return s_values.designOffset;
}

engine::Vec2 STVisibleRect::getDesignCeneter()
{
    return engine::Vec2(s_values.designSize.width * 0.5f, s_values.designSize.height * 0.5f);
}

const engine::Size& STVisibleRect::getFrameSize()
{
    return s_values.frameSize;
}

} // namespace namespaceST
