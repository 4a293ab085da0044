#include "engine/render/FrameDamage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace engine {

FrameDamage::Box FrameDamage::Box::unite(const Box& other) const
{
    if (other.empty()) {
        return *this;
    }
    if (empty()) {
        return other;
    }
    return {std::min(left, other.left), std::min(bottom, other.bottom), std::max(right, other.right),
            std::max(top, other.top)};
}

FrameDamage::Box FrameDamage::Box::intersect(const Box& other) const
{
    Box overlap{std::max(left, other.left), std::max(bottom, other.bottom), std::min(right, other.right),
                std::min(top, other.top)};
    return overlap.empty() ? Box{} : overlap;
}

bool FrameDamage::Look::operator==(const Look& other) const
{
    return program == other.program && texture == other.texture && blend == other.blend &&
           texelExact == other.texelExact && clipped == other.clipped && (!clipped || scissor == other.scissor);
}

FrameDamage::Box FrameDamage::boxOf(const Rect& pixels)
{
    return {static_cast<int>(std::lround(pixels.getMinX())), static_cast<int>(std::lround(pixels.getMinY())),
            static_cast<int>(std::lround(pixels.getMaxX())), static_cast<int>(std::lround(pixels.getMaxY()))};
}

void FrameDamage::Frame::reset()
{
    looks.clear();
    lookOf.clear();
    quads.clear();
    known = false;
}

void FrameDamage::begin(const Rect& viewport, const Rect& space, const Color4F& clear)
{
    m_now.reset();
    m_now.viewport = viewport;
    m_now.space = space;
    m_now.clearColour = clear;
}

void FrameDamage::add(const Quad& quad, const Look& look)
{
    if (m_now.looks.empty() || !(m_now.looks.back() == look)) {
        m_now.looks.push_back(look);
    }
    m_now.lookOf.push_back(static_cast<uint32_t>(m_now.looks.size() - 1));
    m_now.quads.push_back(quad);
}

void FrameDamage::dropAll()
{
    m_now.looks.clear();
    m_now.lookOf.clear();
    m_now.quads.clear();
}

void FrameDamage::forget()
{
    m_last.known = false;
}

FrameDamage::Result FrameDamage::compare() const
{
    Result result;
    if (!m_last.known || !sameSetting()) {
        result.box = boxOf(m_now.viewport);
        result.whole = true;
    } else {
        result.box = differences().intersect(boxOf(m_now.viewport));
    }
    return result;
}

FrameDamage::Result FrameDamage::finish()
{
    const Result result = compare();
    std::swap(m_last, m_now);
    m_last.known = true;
    m_now.reset();
    return result;
}

bool FrameDamage::sameSetting() const
{
    const Color4F& a = m_last.clearColour;
    const Color4F& b = m_now.clearColour;
    return m_last.viewport == m_now.viewport && m_last.space == m_now.space && a.r == b.r && a.g == b.g && a.b == b.b &&
           a.a == b.a;
}

bool FrameDamage::same(size_t last, size_t now) const
{
    return std::memcmp(&m_last.quads[last], &m_now.quads[now], sizeof(Quad)) == 0 &&
           m_last.looks[m_last.lookOf[last]] == m_now.looks[m_now.lookOf[now]];
}

Rect FrameDamage::boundsOf(const Quad& quad, const Rect& v, const Rect& s)
{
    const QuadVertex* c = quad.corners;
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, c[i].x);
        maxX = std::max(maxX, c[i].x);
        minY = std::min(minY, c[i].y);
        maxY = std::max(maxY, c[i].y);
    }
    const float kx = v.size.width / s.size.width;
    const float ky = v.size.height / s.size.height;
    const float x = v.origin.x + (minX - s.origin.x) * kx;
    const float y = v.origin.y + (minY - s.origin.y) * ky;
    return Rect(x, y, (maxX - minX) * kx, (maxY - minY) * ky);
}

FrameDamage::Box FrameDamage::reachOf(const Quad& quad, const Rect& v, const Rect& s)
{
    const Rect bounds = boundsOf(quad, v, s);
    // Points far off the surface would overflow an int: the viewport bounds them anyway.
    const Box limit = boxOf(v);
    const auto clampTo = [](float value, int low, int high) {
        return static_cast<int>(std::clamp(value, static_cast<float>(low), static_cast<float>(high)));
    };
    return {clampTo(std::floor(bounds.getMinX()) - 1.0f, limit.left, limit.right),
            clampTo(std::floor(bounds.getMinY()) - 1.0f, limit.bottom, limit.top),
            clampTo(std::ceil(bounds.getMaxX()) + 1.0f, limit.left, limit.right),
            clampTo(std::ceil(bounds.getMaxY()) + 1.0f, limit.bottom, limit.top)};
}

FrameDamage::Box FrameDamage::reach(const Frame& frame, size_t quad)
{
    const Box box = reachOf(frame.quads[quad], frame.viewport, frame.space);
    const Look& look = frame.looks[frame.lookOf[quad]];
    return look.clipped ? box.intersect(look.scissor) : box;
}

// Quads that match at the start and at the end are left alone; between them, two stretches of the
// same length are compared quad by quad, else every quad in them counts, in the old frame and the new.
FrameDamage::Box FrameDamage::differences() const
{
    const size_t last = m_last.quads.size();
    const size_t now = m_now.quads.size();
    size_t head = 0;
    while (head < last && head < now && same(head, head)) {
        ++head;
    }
    size_t tail = 0;
    while (tail < last - head && tail < now - head && same(last - 1 - tail, now - 1 - tail)) {
        ++tail;
    }
    const size_t lastMiddle = last - head - tail;
    const size_t nowMiddle = now - head - tail;
    Box box;
    if (lastMiddle == nowMiddle) {
        for (size_t i = head; i < head + nowMiddle; ++i) {
            if (!same(i, i)) {
                box = box.unite(reach(m_last, i)).unite(reach(m_now, i));
            }
        }
        return box;
    }
    for (size_t i = head; i < head + lastMiddle; ++i) {
        box = box.unite(reach(m_last, i));
    }
    for (size_t i = head; i < head + nowMiddle; ++i) {
        box = box.unite(reach(m_now, i));
    }
    return box;
}

} // namespace engine
