// A closed polygon as an ordered list of vertices (the last joins the first), and the even-odd
// test that tells whether a point lies inside it. Touch items hit-test their drawn outline with it.
#pragma once

#include <vector>

#include "engine/base/Geometry.h"

class Polygon {
public:
    Polygon() = default;

    void addVec(const engine::Vec2& point);
    int getVecNum() const;
    // Vertex i; an index outside 0 .. count-1 throws std::out_of_range.
    engine::Vec2 getVectAt(int i) const;

private:
    std::vector<engine::Vec2> m_vertices;
};

// Even-odd crossing count with half-open edges: an edge covers its lower end and not its upper
// one, horizontal edges never count, so an upright box holds its left and bottom edges only.
bool ptInPolygon(const engine::Vec2& point, const Polygon& polygon);
