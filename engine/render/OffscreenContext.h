// A GLES2 context without a window: EGL (surfaceless, or a pbuffer where that is missing) with a
// framebuffer of the given size bound as the drawing target. Tests and the headless host draw here.
#pragma once

#include <GLES2/gl2.h>

namespace engine {

class OffscreenContext {
public:
    OffscreenContext() = default;
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    // Creates the context and makes it current; false (logged) when EGL or GL refuses.
    bool init(int width, int height);
    bool isValid() const { return m_valid; }
    void makeCurrent();
    // The framebuffer every frame should draw into (bound after init and makeCurrent).
    GLuint getFramebuffer() const { return m_framebuffer; }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    // Drops the GL context and makes a new one of the same size (to exercise a context loss).
    bool recreate();

private:
    void destroy();
    bool createFramebuffer();

    void* m_display = nullptr;
    void* m_context = nullptr;
    void* m_surface = nullptr;
    GLuint m_framebuffer = 0;
    GLuint m_colorTexture = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_valid = false;
};

} // namespace engine
