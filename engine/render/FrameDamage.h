// Finds where a frame differs from the last one drawn on the same surface: each frame's quads are
// recorded in order with how they are drawn, and outside the box it gives both frames come out alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/Quad.h"

namespace engine {

class FrameDamage {
public:
    // Whole pixels counted as GL does, from the lower left; right and top lie past the last pixel.
    struct Box {
        int left = 0, bottom = 0, right = 0, top = 0;

        bool empty() const { return right <= left || top <= bottom; }
        long area() const { return empty() ? 0 : static_cast<long>(right - left) * (top - bottom); }
        // An empty box adds nothing.
        Box unite(const Box& other) const;
        // Empty when they do not overlap.
        Box intersect(const Box& other) const;
        bool operator==(const Box& other) const = default;
    };

    // Everything about a quad but its corners that decides its pixels.
    struct Look {
        uint8_t program = 0;
        uint64_t texture = 0; // the texture's version (Texture2D::getVersion); 0 for none
        BlendFunc blend;
        bool texelExact = false;
        bool clipped = false;
        Box scissor; // when clipped
        bool operator==(const Look& other) const;
    };

    struct Result {
        Box box;            // to draw again; empty when the frame is the last one again
        bool whole = false; // nothing can be kept: the whole surface is new
    };

    // A frame begins: its viewport (pixels), the space (points) projected onto it and the colour the
    // surface is cleared with. A frame set up otherwise than the last one is new everywhere.
    void begin(const Rect& viewport, const Rect& space, const Color4F& clear);
    // The frame's next quad, in drawing order.
    void add(const Quad& quad, const Look& look);
    // Everything added so far is hidden by what comes next.
    void dropAll();
    // The pixels on the surface are no longer the last frame's (lost, drawn over, or not kept).
    void forget();
    // Ends the frame: where it differs from the last one. It then becomes the last one.
    Result finish();
    // Where the frame added so far differs from the last one, which stays the last one.
    Result compare() const;

    // The viewport in whole pixels.
    static Box boxOf(const Rect& pixels);
    // The rectangle around a quad (in the space's points) projected onto the viewport's pixels.
    static Rect boundsOf(const Quad& quad, const Rect& viewport, const Rect& space);
    // The pixels a quad can reach, with one to spare on each side, within the viewport.
    static Box reachOf(const Quad& quad, const Rect& viewport, const Rect& space);

private:
    struct Frame {
        std::vector<Look> looks;
        std::vector<uint32_t> lookOf; // each quad's look
        std::vector<Quad> quads;
        Rect viewport;
        Rect space;
        Color4F clearColour;
        bool known = false;

        // Empty again, keeping what it has allocated.
        void reset();
    };

    bool sameSetting() const;
    bool same(size_t last, size_t now) const;
    // The pixels a quad can reach, with one to spare on each side.
    static Box reach(const Frame& frame, size_t quad);
    Box differences() const;

    Frame m_last;
    Frame m_now;
};

} // namespace engine
