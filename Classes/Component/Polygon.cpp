/*
 * Keeps the vertices in the order given and tests a point by counting the edges that lie to its
 * right at its height; an odd count means inside.
 */
#include "Classes/Component/Polygon.h"

#include <algorithm>
#include <stdexcept>
#include <string>

void Polygon::addVec(const engine::Vec2& point)
{
    m_vertices.push_back(point);
}

int Polygon::getVecNum() const
{
    return static_cast<int>(m_vertices.size());
}

engine::Vec2 Polygon::getVectAt(int i) const
{
    if (i < 0 || i >= getVecNum()) {
        throw std::out_of_range("Polygon::getVectAt: no vertex " + std::to_string(i));
    }
    return m_vertices[static_cast<size_t>(i)];
}

// A polygon without vertices holds no point, as the loop never runs.
bool ptInPolygon(const engine::Vec2& point, const Polygon& polygon)
{
    const int count = polygon.getVecNum();
    int crossings = 0;
    for (int i = 0; i < count; ++i) {
        const engine::Vec2 a = polygon.getVectAt(i);
        const engine::Vec2 b = polygon.getVectAt((i + 1) % count);
        // Skipping level edges also keeps the division below from dividing by zero.
        if (a.y == b.y) {
            continue;
        }
        if (point.y < std::min(a.y, b.y) || point.y >= std::max(a.y, b.y)) {
            continue;
        }
        const double x =
            (static_cast<double>(point.y) - a.y) * (static_cast<double>(b.x) - a.x) / (static_cast<double>(b.y) - a.y) +
            a.x;
        // In a box from (0, 0) to (10, 10), the point (0, 5) has only the right edge beyond it,
        // one crossing, so it is inside; (10, 5) has none.
        if (x > point.x) {
            ++crossings;
        }
    }
    return crossings % 2 == 1;
}
