#include "engine/scene/NineSliceSprite.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

Texture2D* pictureOrPlaceholder(const std::string& path)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(path);
    return texture != nullptr ? texture : TextureCache::getInstance()->getPlaceholder();
}

} // namespace

NineSliceSprite* NineSliceSprite::create(const std::string& path)
{
    Texture2D* texture = pictureOrPlaceholder(path);
    return createWithTexture(texture, Rect(Vec2::zero(), texture->getContentSize()), Rect::zero());
}

NineSliceSprite* NineSliceSprite::create(const std::string& path, const Rect& rect, const Rect& capInsets)
{
    return createWithTexture(pictureOrPlaceholder(path), rect, capInsets);
}

NineSliceSprite* NineSliceSprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets)
{
    if (frame == nullptr) {
        log("NineSliceSprite: no sprite frame");
        return nullptr;
    }
    return createWithTexture(frame->getTexture(), frame->getRect(), capInsets);
}

NineSliceSprite* NineSliceSprite::createWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets)
{
    return createAutoreleased<NineSliceSprite>(texture, rect, capInsets);
}

bool NineSliceSprite::init(Texture2D* texture, const Rect& rect, const Rect& capInsets)
{
    if (texture == nullptr) {
        log("NineSliceSprite: no texture");
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    m_texture = texture;
    // A source rectangle beyond the picture is cut to it.
    Rect whole(Vec2::zero(), texture->getContentSize());
    m_rect = rect.size.width > 0.0f && rect.size.height > 0.0f ? rect.intersection(whole) : whole;
    if (m_rect.size.width <= 0.0f || m_rect.size.height <= 0.0f) {
        log("NineSliceSprite: the source rectangle lies outside the picture %s", texture->getPath().c_str());
        m_rect = whole;
    }
    setCapInsets(capInsets);
    Node::setContentSize(m_rect.size);
    return true;
}

void NineSliceSprite::setPreferredSize(const Size& size)
{
    setContentSize(size);
}

void NineSliceSprite::setContentSize(const Size& size)
{
    Node::setContentSize(Size(std::max(0.0f, size.width), std::max(0.0f, size.height)));
}

void NineSliceSprite::setCapInsets(const Rect& capInsets)
{
    const Size& s = m_rect.size;
    if (capInsets.size.width <= 0.0f || capInsets.size.height <= 0.0f) {
        m_capInsets = Rect(s.width / 3.0f, s.height / 3.0f, s.width / 3.0f, s.height / 3.0f);
        return;
    }
    m_capInsets = capInsets.intersection(Rect(Vec2::zero(), s));
    if (m_capInsets.size.width <= 0.0f || m_capInsets.size.height <= 0.0f) {
        log("NineSliceSprite: cap insets (%g, %g, %g, %g) lie outside the %g x %g picture; the middle third stretches",
            capInsets.origin.x, capInsets.origin.y, capInsets.size.width, capInsets.size.height, s.width, s.height);
        m_capInsets = Rect(s.width / 3.0f, s.height / 3.0f, s.width / 3.0f, s.height / 3.0f);
    }
}

NineSliceSprite::Caps NineSliceSprite::caps() const
{
    const Size& s = m_rect.size;
    return Caps{m_capInsets.getMinX(), s.width - m_capInsets.getMaxX(), m_capInsets.getMinY(),
                s.height - m_capInsets.getMaxY()};
}

Rect NineSliceSprite::getOpaqueInterior() const
{
    if (!m_texture || (m_blend != BlendFunc::premultiplied() && m_blend != BlendFunc::disabled())) {
        return Rect();
    }
    const Size& size = getContentSize();
    const Caps c = caps();
    // Caps shrunk to fit leave no centre; the caps are drawn one texel a point otherwise.
    if (c.left + c.right >= size.width || c.top + c.bottom >= size.height) {
        return Rect();
    }
    // The centre's texels (rows top first), and how far each cap is opaque next to it.
    const float left = m_rect.getMinX() + c.left;
    const float right = m_rect.getMaxX() - c.right;
    const float top = m_rect.getMinY() + c.top;
    const float bottom = m_rect.getMaxY() - c.bottom;
    const Texture2D& t = *m_texture;
    if (!t.isOpaqueWithin(Rect(left, top, right - left, bottom - top))) {
        return Rect();
    }
    const auto reach = [](float cap, const auto& opaqueFor) {
        float grown = 0.0f;
        while (grown + 1.0f <= cap && opaqueFor(grown + 1.0f)) {
            grown += 1.0f;
        }
        return grown;
    };
    float l = reach(c.left, [&](float d) { return t.isOpaqueWithin(Rect(left - d, top, d, bottom - top)); });
    float r = reach(c.right, [&](float d) { return t.isOpaqueWithin(Rect(right, top, d, bottom - top)); });
    float u = reach(c.top, [&](float d) { return t.isOpaqueWithin(Rect(left, top - d, right - left, d)); });
    float b = reach(c.bottom, [&](float d) { return t.isOpaqueWithin(Rect(left, bottom, right - left, d)); });
    // The corners the grown rectangle takes in must be opaque as well: give up growth until they are.
    while (!t.isOpaqueWithin(Rect(left - l, top - u, right - left + l + r, bottom - top + u + b))) {
        l = std::max(0.0f, l - 1.0f);
        r = std::max(0.0f, r - 1.0f);
        u = std::max(0.0f, u - 1.0f);
        b = std::max(0.0f, b - 1.0f);
    }
    // In the node's space, y up: the picture's bottom cap is at the bottom.
    const float x0 = c.left - l;
    const float y0 = c.bottom - b;
    return Rect(x0, y0, size.width - c.right + r - x0, size.height - c.top + u - y0);
}

Uniform NineSliceSprite::uniformity(const Rect& piece, int row, int col, bool insetX, bool insetY) const
{
    // A stretched piece of one colour needs no filtering (a panel's plain middle); nor does an
    // edge stretched along its length whose lines run straight (a panel's border), sampled
    // inward from its texel centres.
    if ((row == 1 || col == 1) && m_texture->isOneColourWithin(piece)) {
        return Uniform::Everywhere;
    }
    if (col == 1 && row != 1 && insetX && m_texture->isRowsUniformWithin(piece)) {
        return Uniform::AlongX;
    }
    if (row == 1 && col != 1 && insetY && m_texture->isColumnsUniformWithin(piece)) {
        return Uniform::AlongY;
    }
    return Uniform::No;
}

void NineSliceSprite::draw(Renderer* renderer, const AffineTransform& transform)
{
    if (renderer == nullptr || !m_texture || m_drawOpacity == 0) {
        return;
    }
    const AffineTransform nodeToWorld = renderer->onWholePixels(transform);
    const float texW = static_cast<float>(m_texture->getPixelsWide());
    const float texH = static_cast<float>(m_texture->getPixelsHigh());
    const Size& size = getContentSize();
    if (texW <= 0.0f || texH <= 0.0f || size.width <= 0.0f || size.height <= 0.0f) {
        return;
    }
    Caps c = caps();
    // Smaller than the two caps together: the caps shrink in proportion, the middle vanishes.
    float kx = c.left + c.right > size.width ? size.width / (c.left + c.right) : 1.0f;
    float ky = c.top + c.bottom > size.height ? size.height / (c.top + c.bottom) : 1.0f;
    const float xs[4] = {0.0f, c.left * kx, size.width - c.right * kx, size.width};
    const float ys[4] = {0.0f, c.bottom * ky, size.height - c.top * ky, size.height};
    const float us[4] = {m_rect.getMinX() / texW, (m_rect.getMinX() + c.left) / texW,
                         (m_rect.getMaxX() - c.right) / texW, m_rect.getMaxX() / texW};
    // Texture rows are stored top row first: the bottom of the node is the bottom of the picture.
    const float vs[4] = {m_rect.getMaxY() / texH, (m_rect.getMaxY() - c.bottom) / texH,
                         (m_rect.getMinY() + c.top) / texH, m_rect.getMinY() / texH};

    const float a = m_drawOpacity / 255.0f;
    const auto r = static_cast<uint8_t>(m_drawColor.r * a + 0.5f);
    const auto g = static_cast<uint8_t>(m_drawColor.g * a + 0.5f);
    const auto b = static_cast<uint8_t>(m_drawColor.b * a + 0.5f);
    // The stretched middle samples from texel centres inward, so that filtering never pulls the
    // colour of a neighbouring part into it. At the picture's own size nothing is stretched: every
    // piece then puts one texel on one point, as the whole picture would.
    constexpr float kSlack = 1e-3f;
    const bool stretchedX = std::fabs(size.width - m_rect.size.width) > kSlack;
    const bool stretchedY = std::fabs(size.height - m_rect.size.height) > kSlack;
    const float halfU = stretchedX && m_rect.size.width - c.left - c.right > 1.0f ? 0.5f / texW : 0.0f;
    const float halfV = stretchedY && m_rect.size.height - c.top - c.bottom > 1.0f ? 0.5f / texH : 0.0f;
    // Each piece's own pixels (rows top first), to know which ones are opaque all through.
    const float px[4] = {m_rect.getMinX(), m_rect.getMinX() + c.left, m_rect.getMaxX() - c.right, m_rect.getMaxX()};
    const float py[4] = {m_rect.getMaxY(), m_rect.getMaxY() - c.bottom, m_rect.getMinY() + c.top, m_rect.getMinY()};
    auto vertex = [&](float x, float y, float u, float v) {
        Vec2 p = nodeToWorld.apply(Vec2(x, y));
        return QuadVertex{p.x, p.y, u, v, r, g, b, m_drawOpacity};
    };
    // Only a large opaque piece is worth a batch of its own: it goes out unblended, before the
    // others (the pieces never overlap), so that a panel costs two batches at most.
    const float scale = std::fabs(nodeToWorld.a * nodeToWorld.d - nodeToWorld.b * nodeToWorld.c);
    constexpr float kWorthUnblending = 128.0f * 128.0f;
    bool opaque[3][3] = {};
    Uniform uniform[3][3] = {};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const float area = (xs[col + 1] - xs[col]) * (ys[row + 1] - ys[row]) * scale;
            const Rect piece(px[col], py[row + 1], px[col + 1] - px[col], py[row] - py[row + 1]);
            opaque[row][col] = area >= kWorthUnblending && m_texture->isOpaqueWithin(piece);
            uniform[row][col] = uniformity(piece, row, col, halfU > 0.0f, halfV > 0.0f);
        }
    }
    for (bool opaquePass : {true, false}) {
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                if (opaque[row][col] != opaquePass || xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) {
                    continue;
                }
                const float inU = col == 1 ? halfU : 0.0f;
                const float inV = row == 1 ? halfV : 0.0f;
                const float u0 = us[col] + inU;
                const float u1 = us[col + 1] - inU;
                const float v0 = vs[row] - inV; // v falls as y rises
                const float v1 = vs[row + 1] + inV;
                Quad quad;
                quad.corners[0] = vertex(xs[col], ys[row], u0, v0);
                quad.corners[1] = vertex(xs[col + 1], ys[row], u1, v0);
                quad.corners[2] = vertex(xs[col], ys[row + 1], u0, v1);
                quad.corners[3] = vertex(xs[col + 1], ys[row + 1], u1, v1);
                renderer->drawQuad(quad, m_texture.get(), m_blend, opaquePass, uniform[row][col]);
            }
        }
    }
}

} // namespace engine
