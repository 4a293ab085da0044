/*
 * Shows a rectangle of a texture as one or more quads. The factories and setters all end in a
 * texture plus a source rectangle, and the content size follows that rectangle. Each frame, draw
 * picks the cheapest route the blend and transform allow: the whole rectangle, runs of coverage
 * cells, or the rectangle trimmed to its visible pixels. All three go through drawPart, which
 * turns a piece of the picture into a tinted quad. Source rectangles are in texture pixels with y
 * down, node space has y up, so every mapping between them turns y over.
 */
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <tuple>
#include <utility>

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

// The sprite takes the size of whichever texture is used, so with the placeholder its content size
// is the placeholder's, not the missing picture's.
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

// A null texture is refused before anything changes. The rectangle is set last because it also
// sets the content size.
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

// Shows the whole new texture and drops any earlier sub-rectangle. Null empties the rectangle and
// content size as well, and draw then returns early.
void Sprite::setTexture(Texture2D* texture)
{
    m_texture = texture;
    setTextureRect(texture != nullptr ? Rect(Vec2::zero(), texture->getContentSize()) : Rect());
}

// Overwrites any content size set before, so a caller wanting another size must set it after this.
void Sprite::setTextureRect(const Rect& rect)
{
    m_rect = rect;
    setContentSize(rect.size);
}

// Null keeps the current picture, whereas setTexture with null clears it.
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

// Compares texture and rectangle, not frame pointers, because the sprite keeps no frame:
// getSpriteFrame makes one from those two values.
bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const
{
    return frame != nullptr && frame->getTexture() == m_texture.get() && frame->getRect() == m_rect;
}

namespace {

// A fully transparent source pixel leaves the target as it is under these blends.
bool transparentLeavesTarget(const BlendFunc& blend)
{
    // A premultiplied transparent pixel is zero in every channel, so the source factor does not
    // matter; the target stays only if its own factor comes to one.
    return blend.dst == GL_ONE || blend.dst == GL_ONE_MINUS_SRC_ALPHA || blend.dst == GL_ONE_MINUS_SRC_COLOR;
}

// The part of the texture rectangle worth drawing: the picture's non-transparent pixels plus one
// pixel around them, which filtering still reaches.
Rect drawnPart(const Rect& rect, const Texture2D& texture)
{
    const Rect& content = texture.getContentRect();
    if (content.size.width <= 0.0f || content.size.height <= 0.0f) {
        return Rect();
    }
    // For example, content from x 10 with width 20 reaches from 9 to 31. The margin may pass the
    // source rectangle, so the lines below clip it back.
    const Rect reach(content.origin.x - 1.0f, content.origin.y - 1.0f, content.size.width + 2.0f,
                     content.size.height + 2.0f);
    const float minX = std::max(rect.getMinX(), reach.getMinX());
    const float maxX = std::min(rect.getMaxX(), reach.getMaxX());
    const float minY = std::max(rect.getMinY(), reach.getMinY());
    const float maxY = std::min(rect.getMaxY(), reach.getMaxY());
    if (minX >= maxX || minY >= maxY) {
        return Rect();
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

} // namespace

void Sprite::draw(Renderer* renderer, const AffineTransform& transform)
{
    if (renderer == nullptr || !m_texture || m_drawOpacity == 0) {
        return;
    }
    const AffineTransform nodeToWorld = renderer->onWholePixels(transform);
    if (m_texture->getPixelsWide() <= 0 || m_texture->getPixelsHigh() <= 0) {
        return;
    }
    // The tint is premultiplied: colour is scaled by opacity and rounded, alpha stays as it is.
    // Colour 200 at opacity 128 gives 100.
    const float a = m_drawOpacity / 255.0f;
    const Tint tint{static_cast<uint8_t>(m_drawColor.r * a + 0.5f), static_cast<uint8_t>(m_drawColor.g * a + 0.5f),
                    static_cast<uint8_t>(m_drawColor.b * a + 0.5f), m_drawOpacity};
    // Here even transparent pixels change the target, so nothing may be trimmed and the whole
    // rectangle is drawn.
    if (!transparentLeavesTarget(m_blend)) {
        drawPart(renderer, nodeToWorld, m_rect, m_texture->isOpaque(), tint);
        return;
    }
    // Cells meet edge to edge without cracks only when the node is not turned. Opaque pictures
    // have no cells: they stay one quad, which may hide everything below it.
    const bool upright = nodeToWorld.b == 0.0f && nodeToWorld.c == 0.0f;
    if (upright && m_texture->hasCoverage()) {
        drawCells(renderer, nodeToWorld, tint);
        return;
    }
    // Transparent margins cost the rasteriser as much as pixels that show: leave them out.
    const Rect part = drawnPart(m_rect, *m_texture);
    if (part.size.width > 0.0f && part.size.height > 0.0f) {
        drawPart(renderer, nodeToWorld, part, m_texture->isOpaque(), tint);
    }
}

Rect Sprite::getOpaqueInterior() const
{
    // Only these two blends are accepted, since under them an opaque pixel fully replaces what
    // lies below.
    if (!m_texture || (m_blend != BlendFunc::premultiplied() && m_blend != BlendFunc::disabled())) {
        return Rect();
    }
    const Rect opaque = m_texture->isOpaque() ? m_rect : m_texture->getOpaqueCellsRect();
    const Rect part = opaque.intersection(m_rect);
    if (part.size.width <= 0.0f || part.size.height <= 0.0f) {
        return Rect();
    }
    // Into the node's space as drawPart places it: y up, mirrored when flipped.
    float x0 = part.getMinX() - m_rect.getMinX();
    // With a rectangle 100 wide and a part at x 10, 30 wide, the flipped part starts at 100 - (10
    // + 30) = 60.
    float y0 = m_rect.getMaxY() - part.getMaxY();
    if (m_flipX) {
        x0 = m_rect.size.width - (x0 + part.size.width);
    }
    if (m_flipY) {
        y0 = m_rect.size.height - (y0 + part.size.height);
    }
    return Rect(x0, y0, part.size.width, part.size.height);
}

// A large upright picture goes out as runs of cells: empty ones are left out, and the opaque runs
// first, drawn without blending, then the mixed ones.
void Sprite::drawCells(Renderer* renderer, const AffineTransform& nodeToWorld, const Tint& tint)
{
    const Texture2D& texture = *m_texture;
    constexpr int kCell = Texture2D::kCoverageCell;
    const float cell = static_cast<float>(kCell);
    const int firstColumn = std::max(0, static_cast<int>(m_rect.getMinX() / cell));
    // The last pixel inside is one before the right edge. If cells were 32 wide, an edge at 64
    // gives 63 / 32 = 1, not an unneeded cell 2.
    const int lastColumn =
        std::min(texture.getCoverageColumns() - 1, static_cast<int>((m_rect.getMaxX() - 1.0f) / cell));
    const int firstRow = std::max(0, static_cast<int>(m_rect.getMinY() / cell));
    const int lastRow = std::min(texture.getCoverageRows() - 1, static_cast<int>((m_rect.getMaxY() - 1.0f) / cell));
    // Cells do not overlap, so drawing by kind instead of by position does not alter the result.
    for (Texture2D::Coverage kind : {Texture2D::Coverage::Opaque, Texture2D::Coverage::Mixed}) {
        for (int row = firstRow; row <= lastRow; ++row) {
            int column = firstColumn;
            while (column <= lastColumn) {
                if (texture.getCoverage(column, row) != kind) {
                    ++column;
                    continue;
                }
                const int runStart = column;
                // Leaves column on the first cell after the run, so the outer loop goes on without
                // skipping one. Kinds O O M O give opaque runs 0-1 and 3, then mixed run 2.
                while (column <= lastColumn && texture.getCoverage(column, row) == kind) {
                    ++column;
                }
                const Rect run(static_cast<float>(runStart * kCell), static_cast<float>(row * kCell),
                               static_cast<float>((column - runStart) * kCell), cell);
                // Cells lie on the texture's grid, not the rectangle's, so border cells can stick
                // out and are cut here.
                const Rect part = run.intersection(m_rect);
                if (part.size.width > 0.0f && part.size.height > 0.0f) {
                    drawPart(renderer, nodeToWorld, part, kind == Texture2D::Coverage::Opaque, tint);
                }
            }
        }
    }
}

// The part must lie inside m_rect. With m_rect at (10, 20) sized 100 x 50 and a part at (30, 25)
// sized 40 x 10, x runs from 20 to 60 and y from 35 to 45.
void Sprite::drawPart(Renderer* renderer, const AffineTransform& nodeToWorld, const Rect& part, bool opaquePart,
                      const Tint& tint)
{
    const float texW = static_cast<float>(m_texture->getPixelsWide());
    const float texH = static_cast<float>(m_texture->getPixelsHigh());
    // Texture rows are stored top row first, so v grows downwards in the picture.
    float u0 = part.getMinX() / texW;
    float u1 = part.getMaxX() / texW;
    float vTop = part.getMinY() / texH;
    float vBottom = part.getMaxY() / texH;
    // The part's corners in the node's own space (y up, the whole rectangle from 0 to w, h).
    float x0 = part.getMinX() - m_rect.getMinX();
    float x1 = part.getMaxX() - m_rect.getMinX();
    float y0 = m_rect.getMaxY() - part.getMaxY();
    float y1 = m_rect.getMaxY() - part.getMinY();
    // A flip swaps the texture coordinates and also mirrors the part's place within the whole
    // rectangle; without the second step, trimmed parts and cells would land on the wrong side.
    // Above, x 20 to 60 becomes 40 to 80.
    if (m_flipX) {
        std::swap(u0, u1);
        const float w = m_rect.size.width;
        // Both values are computed before either is assigned, as each needs the other's old value.
        std::tie(x0, x1) = std::make_pair(w - x1, w - x0);
    }
    if (m_flipY) {
        std::swap(vTop, vBottom);
        const float h = m_rect.size.height;
        std::tie(y0, y1) = std::make_pair(h - y1, h - y0);
    }
    // Transform the corners directly from the affine terms (this is the hot path).
    const AffineTransform& t = nodeToWorld;
    const auto at = [&t](float x, float y) {
        return std::make_pair(t.a * x + t.c * y + t.tx, t.b * x + t.d * y + t.ty);
    };
    const auto [x00, y00] = at(x0, y0);
    const auto [x10, y10] = at(x1, y0);
    const auto [x01, y01] = at(x0, y1);
    const auto [x11, y11] = at(x1, y1);
    Quad quad;
    // Corner order is lower left, lower right, upper left, upper right in node space. The lower
    // corners take vBottom, the larger v unless flipped.
    quad.corners[0] = QuadVertex{x00, y00, u0, vBottom, tint.r, tint.g, tint.b, tint.a};
    quad.corners[1] = QuadVertex{x10, y10, u1, vBottom, tint.r, tint.g, tint.b, tint.a};
    quad.corners[2] = QuadVertex{x01, y01, u0, vTop, tint.r, tint.g, tint.b, tint.a};
    quad.corners[3] = QuadVertex{x11, y11, u1, vTop, tint.r, tint.g, tint.b, tint.a};
    renderer->drawQuad(quad, m_texture.get(), m_blend, opaquePart);
}

} // namespace engine
