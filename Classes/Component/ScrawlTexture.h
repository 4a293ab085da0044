// A paint canvas: a render texture with a pen, a small sprite stamped along the path of a finger.
// It can also print any sprite into itself; what shows depends only on the blend functions used.
#pragma once

#include <string>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/render/BlendFunc.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

// 0 paints with the brush blend; any other value uses the eraser blend.
enum BrushType : int {
    kBrushTypeBrush = 0,
    kBrushTypeEraser = 1,
};

class ScrawlTexture : public engine::RenderTexture {
public:
    ScrawlTexture() = default;
    // width x height points, RGBA8, fully transparent; nullptr when the texture cannot be made.
    static ScrawlTexture* create(int width, int height);

    // The pen: a new sprite of the picture at the scale, black, with the blend of the brush type
    // as set at this moment. Set the blend functions first.
    void setUpPen(BrushType type, const std::string& picture, float scale);
    void setPenColor(const engine::Color3B& color);
    void setPenSize(float scale);
    void setPenOpacity(uint8_t opacity);
    engine::Sprite* getPen() const { return m_pPen.get(); }

    // One stamp per whole point of the stroke's length, from the start on, all in one drawing
    // pass. Points are in the texture's own space. Gives where the stroke's next stamp goes (one
    // point past the last, or from itself when the stroke was too short for one): a finger's next
    // move starts there, so slow moves of less than a point still add up to stamps a point apart.
    // Does nothing (and gives to) while painting is not allowed.
    engine::Vec2 paint(const engine::Vec2& from, const engine::Vec2& to);
    // Prints the sprite as it would be drawn on screen, relative to the texture's origin; the
    // sprite itself is left as it is.
    void paintTexture(engine::Sprite* sprite);

    virtual bool getAllowPaint() const { return m_bAllowPaint; }
    virtual void setAllowPaint(bool allow) { m_bAllowPaint = allow; }
    virtual const engine::BlendFunc& getPenBrushBlendFunc() const { return m_penBrushBlend; }
    virtual void setPenBrushBlendFunc(const engine::BlendFunc& blend) { m_penBrushBlend = blend; }
    virtual const engine::BlendFunc& getPenEraserBlendFunc() const { return m_penEraserBlend; }
    virtual void setPenEraserBlendFunc(const engine::BlendFunc& blend) { m_penEraserBlend = blend; }

private:
    // Logs the failed assertion and gives false when no pen has been set up.
    bool _hasPen(const char* message) const;

    bool m_bAllowPaint = false;
    engine::BlendFunc m_penBrushBlend{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    engine::BlendFunc m_penEraserBlend{GL_ZERO, GL_ZERO};
    engine::RefPtr<engine::Sprite> m_pPen;
};
