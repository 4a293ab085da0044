/*
 * Draws strokes into the texture by stamping a pen sprite at steps of one point along a line.
 * setUpPen has to come first, since the other pen setters and paint only log a message without a
 * pen. paint returns the point from which the caller should start the next stroke.
 */
#include "Classes/Component/ScrawlTexture.h"

#include <cmath>

#include "engine/base/Log.h"

using namespace engine;

ScrawlTexture* ScrawlTexture::create(int width, int height)
{
    return createAutoreleased<ScrawlTexture>(width, height);
}

bool ScrawlTexture::_hasPen(const char* message) const
{
    if (m_pPen) {
        return true;
    }
    log("Assert failed: %s", message);
    return false;
}

void ScrawlTexture::setUpPen(BrushType type, const std::string& picture, float scale)
{
    // Each call makes a new pen, so a colour or opacity set earlier is lost, and changing between
    // brush and eraser means calling this again.
    Sprite* pen = Sprite::createOrPlaceholder(picture);
    pen->setScale(scale);
    pen->setBlendFunc(type == kBrushTypeBrush ? m_penBrushBlend : m_penEraserBlend);
    pen->setColor(Color3B::black());
    m_pPen = pen;
}

void ScrawlTexture::setPenColor(const Color3B& color)
{
    if (_hasPen("m_pPen can not be NULL.")) {
        m_pPen->setColor(color);
    }
}

void ScrawlTexture::setPenSize(float scale)
{
    if (_hasPen("m_pPen can not be NULL.")) {
        m_pPen->setScale(scale);
    }
}

void ScrawlTexture::setPenOpacity(uint8_t opacity)
{
    if (_hasPen("m_pPen can not be NULL.")) {
        m_pPen->setOpacity(opacity);
    }
}

Vec2 ScrawlTexture::paint(const Vec2& from, const Vec2& to)
{
    if (!m_bAllowPaint || !_hasPen("m_pPen should be setup first.")) {
        // Returning the end point keeps a later stroke from starting far behind the finger.
        return to;
    }
    const Vec2 way = to - from;
    const float distance = std::hypot(way.x, way.y);
    // This must precede the cast below, because converting NaN or infinity to int is undefined.
    if (!std::isfinite(distance)) {
        log("ScrawlTexture::paint: a stroke without a length (%f, %f) to (%f, %f)", from.x, from.y, to.x, to.y);
        return from;
    }
    const int stamps = static_cast<int>(distance);
    if (stamps <= 0) {
        // A move shorter than one point draws nothing and keeps the old start, so slow moves add
        // up until they are long enough.
        return from;
    }
    begin();
    for (int i = 0; i < stamps; ++i) {
        const float t = static_cast<float>(i) / distance;
        m_pPen->setPosition(Vec2(from.x + way.x * t, from.y + way.y * t));
        drawNode(m_pPen.get());
    }
    end();
    // For a length of 10.6 the stamps fall at 0 to 9 points and the result lies at 10, where the
    // next stroke puts its first stamp, so the spacing stays even.
    const float t = static_cast<float>(stamps) / distance;
    return Vec2(from.x + way.x * t, from.y + way.y * t);
}

void ScrawlTexture::paintTexture(Sprite* sprite)
{
    if (sprite == nullptr) {
        return;
    }
    begin();
    drawNode(sprite);
    setAntiAliasTexParameters();
    end();
}
