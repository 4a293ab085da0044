// Points, sizes, rectangles and 2-D affine transforms, in points with y up.
// Plain values: copy them freely.
#pragma once

namespace engine {

// A point or a displacement. The operators work on each component and return new values, except +=
// and -=, which change this one and return it for chaining.
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float px, float py) : x(px), y(py) {}

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // The divisor is not checked here; normalized() tests for zero length before it divides.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Exact comparison: results that are equal on paper can differ by rounding, which is what
    // fuzzyEquals is for.
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

    float length() const;
    float distance(const Vec2& o) const { return (*this - o).length(); }
    Vec2 normalized() const;
    constexpr float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    // Positive when o lies counterclockwise from this with y up: (1, 0) and (0, 1) give 1, swapped
    // they give -1.
    constexpr float cross(const Vec2& o) const { return x * o.y - y * o.x; }
    // The tolerance is inclusive and applies to each axis separately, so (0, 0) and (1, 1) match
    // with epsilon 1 although they are about 1.41 apart.
    bool fuzzyEquals(const Vec2& o, float epsilon) const;

    static constexpr Vec2 zero() { return {0.0f, 0.0f}; }
};

struct Size {
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}

    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr Size operator/(float s) const { return {width / s, height / s}; }
    constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }

    static constexpr Size zero() { return {0.0f, 0.0f}; }
};

// An origin corner plus an extent. The origin is the minimum corner only while width and height
// are not negative; nothing here normalises them, and with a negative width containsPoint is false
// for every point.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMidX() const { return origin.x + size.width * 0.5f; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr float getMidY() const { return origin.y + size.height * 0.5f; }

    // Edges included on every side.
    constexpr bool containsPoint(const Vec2& p) const
    {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    constexpr bool intersectsRect(const Rect& r) const
    {
        // Two rectangles miss each other only if one ends strictly before the other begins on some
        // axis. Rectangles that merely touch therefore intersect here, while intersection() gives
        // a zero rectangle for them.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    // The smallest rectangle holding both.
    Rect unionWith(const Rect& r) const;
    // The overlap, or a zero rectangle when there is none.
    Rect intersection(const Rect& r) const;
    constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }

    static constexpr Rect zero() { return {}; }
};

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty
struct AffineTransform {
    // The defaults form the identity, and the factory methods rely on that by overwriting only the
    // fields they need. (a, b) is where the unit x vector lands, (c, d) where the unit y vector
    // lands.
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f;
    float tx = 0.0f, ty = 0.0f;

    static constexpr AffineTransform identity() { return {}; }
    static AffineTransform translation(float x, float y);
    static AffineTransform scale(float sx, float sy);
    // Clockwise for positive degrees, as screen rotations in the game are given.
    static AffineTransform rotationDegreesClockwise(float degrees);

    // First this, then other.
    AffineTransform then(const AffineTransform& other) const;
    // Chaining a transform with its inverse gives the identity, within rounding, as long as a*d -
    // b*c is not zero.
    AffineTransform inverted() const;
    Vec2 apply(const Vec2& p) const;
    // Leaves out tx and ty, since moving something does not change its extent. The result can be
    // negative, for example under a mirroring scale.
    Size applyToSize(const Size& s) const;
    // The bounding box of the transformed rectangle.
    Rect applyToRect(const Rect& r) const;
};

} // namespace engine
