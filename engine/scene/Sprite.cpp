#include "engine/scene/Sprite.h"

#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace engine {

Sprite* Sprite::create()
{
    return createAutoreleased<Sprite>();
}

Sprite* Sprite::create(const std::string& path)
{
    return createAutoreleased<Sprite>(path);
}

Sprite* Sprite::create(const std::string& path, const Rect& rect)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(path);
    if (texture == nullptr) {
        return nullptr;
    }
    return createWithTexture(texture, rect);
}

Sprite* Sprite::createOrPlaceholder(const std::string& path)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(path);
    if (texture == nullptr) {
        texture = TextureCache::getInstance()->getPlaceholder();
    }
    return createWithTexture(texture);
}

Sprite* Sprite::createWithTexture(Texture2D* texture)
{
    if (texture == nullptr) {
        return nullptr;
    }
    return createWithTexture(texture, Rect(Vec2::zero(), texture->getContentSize()));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect)
{
    return createAutoreleased<Sprite>(texture, rect);
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame)
{
    if (frame == nullptr) {
        return nullptr;
    }
    return createWithTexture(frame->getTexture(), frame->getRect());
}

bool Sprite::init()
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect)
{
    if (texture == nullptr) {
        return false;
    }
    init();
    m_texture = texture;
    setTextureRect(rect);
    return true;
}

bool Sprite::initWithFile(const std::string& path)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(path);
    if (texture == nullptr) {
        return false;
    }
    return initWithTexture(texture, Rect(Vec2::zero(), texture->getContentSize()));
}

void Sprite::setTexture(Texture2D* texture)
{
    m_texture = texture;
    setTextureRect(texture != nullptr ? Rect(Vec2::zero(), texture->getContentSize()) : Rect());
}

void Sprite::setTextureRect(const Rect& rect)
{
    m_rect = rect;
    setContentSize(rect.size);
}

void Sprite::setSpriteFrame(SpriteFrame* frame)
{
    if (frame == nullptr) {
        return;
    }
    m_texture = frame->getTexture();
    setTextureRect(frame->getRect());
}

SpriteFrame* Sprite::getSpriteFrame() const
{
    if (!m_texture) {
        return nullptr;
    }
    return SpriteFrame::createWithTexture(m_texture.get(), m_rect);
}

bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const
{
    return frame != nullptr && frame->getTexture() == m_texture.get() && frame->getRect() == m_rect;
}

void Sprite::draw(Renderer* renderer, const AffineTransform& nodeToWorld)
{
    if (renderer == nullptr || !m_texture || m_drawOpacity == 0) {
        return;
    }
    const float texW = static_cast<float>(m_texture->getPixelsWide());
    const float texH = static_cast<float>(m_texture->getPixelsHigh());
    if (texW <= 0.0f || texH <= 0.0f) {
        return;
    }
    // Texture rows are stored top row first, so v grows downwards in the picture.
    float u0 = m_rect.getMinX() / texW;
    float u1 = m_rect.getMaxX() / texW;
    float vTop = m_rect.getMinY() / texH;
    float vBottom = m_rect.getMaxY() / texH;
    if (m_flipX) {
        std::swap(u0, u1);
    }
    if (m_flipY) {
        std::swap(vTop, vBottom);
    }
    const float a = m_drawOpacity / 255.0f;
    const uint8_t r = static_cast<uint8_t>(m_drawColor.r * a + 0.5f);
    const uint8_t g = static_cast<uint8_t>(m_drawColor.g * a + 0.5f);
    const uint8_t b = static_cast<uint8_t>(m_drawColor.b * a + 0.5f);
    const float w = m_rect.size.width;
    const float h = m_rect.size.height;
    // Transform the corners directly from the affine terms (this is the hot path).
    const AffineTransform& t = nodeToWorld;
    Quad quad;
    quad.corners[0] = QuadVertex{t.tx, t.ty, u0, vBottom, r, g, b, m_drawOpacity};
    quad.corners[1] = QuadVertex{t.a * w + t.tx, t.b * w + t.ty, u1, vBottom, r, g, b, m_drawOpacity};
    quad.corners[2] = QuadVertex{t.c * h + t.tx, t.d * h + t.ty, u0, vTop, r, g, b, m_drawOpacity};
    quad.corners[3] = QuadVertex{t.a * w + t.c * h + t.tx, t.b * w + t.d * h + t.ty, u1, vTop, r, g, b, m_drawOpacity};
    renderer->drawQuad(quad, m_texture.get(), m_blend);
}

} // namespace engine
