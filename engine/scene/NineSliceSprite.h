// A picture cut into nine parts by cap insets and stretched to a preferred size: the corners keep
// their size, the edges stretch along their length and the centre both ways.
// The cap insets are the stretchable centre rectangle, in points from the top left of the source
// rectangle; a zero rectangle takes the middle third both ways.
#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

class NineSliceSprite : public Node {
public:
    NineSliceSprite() = default;
    // A missing picture is logged (once) and the checkered placeholder stands in.
    static NineSliceSprite* create(const std::string& path);
    static NineSliceSprite* create(const std::string& path, const Rect& rect, const Rect& capInsets);
    static NineSliceSprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::zero());
    static NineSliceSprite* createWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets);
    bool init(Texture2D* texture, const Rect& rect, const Rect& capInsets);

    // The size drawn; the content size follows it.
    void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return getContentSize(); }
    void setContentSize(const Size& size) override;
    // The size of the source rectangle.
    Size getOriginalSize() const { return m_rect.size; }
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return m_capInsets; }
    Texture2D* getTexture() const { return m_texture.get(); }
    const Rect& getTextureRect() const { return m_rect; }

    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    void draw(Renderer* renderer, const AffineTransform& nodeToWorld) override;
    // The opaque centre, grown into the caps as far as they are opaque all along.
    Rect getOpaqueInterior() const override;

private:
    // Left, right, top and bottom cap sizes in points of the picture.
    struct Caps {
        float left, right, top, bottom;
    };
    Caps caps() const;
    // What the piece in that row and column (rows from the bottom) samples alike with nearest
    // lookups, given which sides sample inward from texel centres.
    Uniform uniformity(const Rect& piece, int row, int col, bool insetX, bool insetY) const;

    RefPtr<Texture2D> m_texture;
    Rect m_rect;
    Rect m_capInsets;
    BlendFunc m_blend = BlendFunc::premultiplied();
};

} // namespace engine
