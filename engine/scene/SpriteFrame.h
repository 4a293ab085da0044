// A rectangle of a texture, in points: what a sprite shows and what a frame animation steps through.
#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Texture2D.h"

namespace engine {

class SpriteFrame : public Ref {
public:
    SpriteFrame() = default;
    // The whole picture; nullptr when it cannot be loaded.
    static SpriteFrame* create(const std::string& path);
    static SpriteFrame* create(const std::string& path, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    bool initWithTexture(Texture2D* texture, const Rect& rect);
    bool init(Texture2D* texture, const Rect& rect) { return initWithTexture(texture, rect); }

    Texture2D* getTexture() const { return m_texture.get(); }
    const Rect& getRect() const { return m_rect; }
    SpriteFrame* clone() const;

private:
    RefPtr<Texture2D> m_texture;
    Rect m_rect;
};

} // namespace engine
