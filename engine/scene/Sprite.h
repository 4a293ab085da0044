// A textured rectangle: a picture (or part of one) with flips, colour, opacity and a blend function.
// create(path) gives nullptr for a missing picture; createOrPlaceholder always gives something to draw.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

class Sprite : public Node {
public:
    Sprite() = default;
    // An empty sprite (no texture, nothing drawn) of zero size.
    static Sprite* create();
    // nullptr when the picture cannot be loaded (the texture cache logs it).
    static Sprite* create(const std::string& path);
    static Sprite* create(const std::string& path, const Rect& rect);
    // The picture, or the checkered placeholder when it is missing.
    static Sprite* createOrPlaceholder(const std::string& path);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    bool init();
    bool initWithTexture(Texture2D* texture, const Rect& rect);
    bool initWithFile(const std::string& path);
    bool init(Texture2D* texture, const Rect& rect) { return initWithTexture(texture, rect); }
    bool init(const std::string& path) { return initWithFile(path); }

    Texture2D* getTexture() const { return m_texture.get(); }
    // Shows the whole texture.
    void setTexture(Texture2D* texture);
    // The part of the texture shown, in points; the content size follows it.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return m_rect; }

    void setSpriteFrame(SpriteFrame* frame);
    void setDisplayFrame(SpriteFrame* frame) { setSpriteFrame(frame); }
    // A new frame of what the sprite shows now.
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(const SpriteFrame* frame) const;

    void setFlippedX(bool flipped) { m_flipX = flipped; }
    void setFlippedY(bool flipped) { m_flipY = flipped; }
    bool isFlippedX() const { return m_flipX; }
    bool isFlippedY() const { return m_flipY; }

    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    void draw(Renderer* renderer, const AffineTransform& nodeToWorld) override;
    Rect getOpaqueInterior() const override;

private:
    struct Tint {
        uint8_t r, g, b, a;
    };
    void drawCells(Renderer* renderer, const AffineTransform& nodeToWorld, const Tint& tint);
    void drawPart(Renderer* renderer, const AffineTransform& nodeToWorld, const Rect& part, bool opaquePart,
                  const Tint& tint);

    RefPtr<Texture2D> m_texture;
    Rect m_rect;
    bool m_flipX = false;
    bool m_flipY = false;
    BlendFunc m_blend = BlendFunc::premultiplied();
};

} // namespace engine
