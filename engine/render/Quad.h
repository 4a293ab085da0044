// The unit the renderer draws: four corners, each with a position in points, a texture
// coordinate and a premultiplied colour.
#pragma once

#include <cstdint>

namespace engine {

struct QuadVertex {
    float x, y;
    float u, v;
    uint8_t r, g, b, a;
};

struct Quad {
    // Lower left, lower right, upper left, upper right.
    QuadVertex corners[4];
};

} // namespace engine
