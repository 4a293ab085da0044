// The headless host's drawing surface: an offscreen GLES2 context of a fixed size, plus what a
// script needs of the screen (layout points to pixels, the class of the running scene's layer).
#pragma once

#include <string>

#include "engine/render/OffscreenContext.h"

namespace hosts {

class HeadlessSurface {
public:
    HeadlessSurface(int width, int height) : m_width(width), m_height(height) {}

    bool create();
    // The context is lost and made again, as when a phone gives the surface back.
    bool recreate();
    int width() const { return m_width; }
    int height() const { return m_height; }

    // A layout point (y up) as the host's pixel position (y down).
    void layoutToPixels(float x, float y, float& px, float& py) const;
    // The class name of the running scene's first child (the incoming scene during a fade);
    // empty when there is none.
    std::string mainLayerName() const;
    // Writes what the surface shows as a PNG.
    bool shot(const std::string& path);

private:
    engine::OffscreenContext m_context;
    int m_width;
    int m_height;
};

} // namespace hosts
