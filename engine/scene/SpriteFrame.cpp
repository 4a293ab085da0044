/*
 * Builds frames from a texture and a rectangle, loading the picture through the texture cache when
 * a path is given and returning nullptr if that fails.
 */
#include "engine/scene/SpriteFrame.h"

#include "engine/render/TextureCache.h"

namespace engine {

SpriteFrame* SpriteFrame::create(const std::string& path)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(path);
    if (texture == nullptr) {
        return nullptr;
    }
    return createWithTexture(texture, Rect(Vec2::zero(), texture->getContentSize()));
}

SpriteFrame* SpriteFrame::create(const std::string& path, const Rect& rect)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(path);
    if (texture == nullptr) {
        return nullptr;
    }
    return createWithTexture(texture, rect);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect)
{
    return createAutoreleased<SpriteFrame>(texture, rect);
}

// Refuses a null texture before storing anything, so a successfully initialised frame has a
// texture.
bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect)
{
    if (texture == nullptr) {
        return false;
    }
    m_texture = texture;
    m_rect = rect;
    return true;
}

// The copy refers to the same texture; no pixels are duplicated.
SpriteFrame* SpriteFrame::clone() const
{
    return createWithTexture(m_texture.get(), m_rect);
}

} // namespace engine
