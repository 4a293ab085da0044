/*
 * Carries out the vector, rectangle and affine calculations that are not inline in the header.
 * Transforms start as the identity, are chained with then() and reach coordinates through apply(),
 * which applyToRect calls for each corner. Every method returns a new value and leaves its
 * operands unchanged.
 */
#include "engine/base/Geometry.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Vec2::length() const
{
    return std::sqrt(x * x + y * y);
}

Vec2 Vec2::normalized() const
{
    float len = length();
    // A zero vector has no direction, so it comes back as zero instead of being divided by its
    // length.
    if (len == 0.0f) {
        return {};
    }
    return {x / len, y / len};
}

bool Vec2::fuzzyEquals(const Vec2& o, float epsilon) const
{
    return std::fabs(x - o.x) <= epsilon && std::fabs(y - o.y) <= epsilon;
}

Rect Rect::unionWith(const Rect& r) const
{
    float minX = std::min(getMinX(), r.getMinX());
    float minY = std::min(getMinY(), r.getMinY());
    float maxX = std::max(getMaxX(), r.getMaxX());
    float maxY = std::max(getMaxY(), r.getMaxY());
    return {minX, minY, maxX - minX, maxY - minY};
}

Rect Rect::intersection(const Rect& r) const
{
    float minX = std::max(getMinX(), r.getMinX());
    float minY = std::max(getMinY(), r.getMinY());
    float maxX = std::min(getMaxX(), r.getMaxX());
    float maxY = std::min(getMaxY(), r.getMaxY());
    // Touching edges count as no overlap: spans 0 to 10 and 10 to 20 give minX = maxX = 10.
    if (maxX <= minX || maxY <= minY) {
        return {};
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

AffineTransform AffineTransform::translation(float x, float y)
{
    AffineTransform t;
    t.tx = x;
    t.ty = y;
    return t;
}

AffineTransform AffineTransform::scale(float sx, float sy)
{
    AffineTransform t;
    t.a = sx;
    t.d = sy;
    return t;
}

AffineTransform AffineTransform::rotationDegreesClockwise(float degrees)
{
    // With y up a positive angle turns counterclockwise, hence the minus. For 90 degrees b is
    // about -1, so (1, 0) goes to (0, -1).
    float radians = -degrees * static_cast<float>(M_PI) / 180.0f;
    float cs = std::cos(radians);
    float sn = std::sin(radians);
    AffineTransform t;
    t.a = cs;
    t.b = sn;
    t.c = -sn;
    t.d = cs;
    return t;
}

AffineTransform AffineTransform::then(const AffineTransform& o) const
{
    AffineTransform r;
    r.a = o.a * a + o.c * b;
    r.b = o.b * a + o.d * b;
    r.c = o.a * c + o.c * d;
    r.d = o.b * c + o.d * d;
    // The first translation passes through the second transform, so order matters: scale by 2 then
    // move by 10 takes x = 1 to 12, the reverse takes it to 22.
    r.tx = o.a * tx + o.c * ty + o.tx;
    r.ty = o.b * tx + o.d * ty + o.ty;
    return r;
}

AffineTransform AffineTransform::inverted() const
{
    float det = a * d - b * c;
    // A transform that flattens the plane, such as a scale by 0, cannot be undone; callers get the
    // identity and no other signal.
    if (det == 0.0f) {
        return identity();
    }
    float inv = 1.0f / det;
    AffineTransform r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

Vec2 AffineTransform::apply(const Vec2& p) const
{
    return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
}

Size AffineTransform::applyToSize(const Size& s) const
{
    return {a * s.width + c * s.height, b * s.width + d * s.height};
}

Rect AffineTransform::applyToRect(const Rect& r) const
{
    Vec2 p1 = apply({r.getMinX(), r.getMinY()});
    Vec2 p2 = apply({r.getMaxX(), r.getMinY()});
    Vec2 p3 = apply({r.getMinX(), r.getMaxY()});
    Vec2 p4 = apply({r.getMaxX(), r.getMaxY()});
    // Rotation or a negative scale can make any corner the extreme one, so all four are compared.
    float minX = std::min({p1.x, p2.x, p3.x, p4.x});
    float maxX = std::max({p1.x, p2.x, p3.x, p4.x});
    float minY = std::min({p1.y, p2.y, p3.y, p4.y});
    float maxY = std::max({p1.y, p2.y, p3.y, p4.y});
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace engine
