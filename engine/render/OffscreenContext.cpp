/*
 * Builds a GLES2 context with no window through EGL, then a texture-backed framebuffer to draw
 * into. init() drops what the object held, opens a display, picks a config, makes the context
 * current and ends with createFramebuffer(); each step needs the one before. The display and the
 * context are stored ahead of the steps that may still fail, so destroy() can find them after a
 * failure part way. m_valid is set last, and makeCurrent() relies on it.
 */
#include "engine/render/OffscreenContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#include "engine/base/Log.h"

namespace engine {

namespace {

EGLDisplay openDisplay()
{
    // Prefer Mesa's surfaceless platform: no window system is needed at all.
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // The query returns null where EGL has no client extensions, so that is tested before strstr.
    // The name must be listed as well, because eglGetProcAddress may return a pointer for a
    // function that is not supported.
    if (extensions != nullptr && std::strstr(extensions, "EGL_MESA_platform_surfaceless") != nullptr &&
        getPlatformDisplay != nullptr) {
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display != EGL_NO_DISPLAY) {
            return display;
        }
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

} // namespace

OffscreenContext::~OffscreenContext()
{
    destroy();
}

bool OffscreenContext::init(int width, int height)
{
    // Comes before the size check, so a call with a bad size still leaves the object without its
    // former context.
    destroy();
    if (width <= 0 || height <= 0) {
        log("OffscreenContext: bad size %d x %d", width, height);
        return false;
    }
    m_width = width;
    m_height = height;
    EGLDisplay display = openDisplay();
    if (display == EGL_NO_DISPLAY || eglInitialize(display, nullptr, nullptr) != EGL_TRUE) {
        log("OffscreenContext: no EGL display (error 0x%x)", eglGetError());
        return false;
    }
    m_display = display;
    eglBindAPI(EGL_OPENGL_ES_API);

    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // The first list names no surface type, which EGL takes as a demand for window support. The
    // second passes 0 to lift that demand. It also drops the colour sizes, which do not matter
    // when drawing goes to a texture.
    if (eglChooseConfig(display, configAttributes, &config, 1, &count) != EGL_TRUE || count == 0) {
        // The surfaceless platform may offer configs without surface bits; take any GLES2 one.
        const EGLint anyAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
        if (eglChooseConfig(display, anyAttributes, &config, 1, &count) != EGL_TRUE || count == 0) {
            log("OffscreenContext: no GLES2 config (error 0x%x)", eglGetError());
            return false;
        }
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        log("OffscreenContext: cannot create a GLES2 context (error 0x%x)", eglGetError());
        return false;
    }
    m_context = context;
    if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) != EGL_TRUE) {
        // No surfaceless contexts here: bind a small pbuffer instead.
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        // One pixel is enough: the surface only lets the context become current, while drawing
        // goes to m_framebuffer.
        EGLSurface surface = eglCreatePbufferSurface(display, config, pbufferAttributes);
        if (surface == EGL_NO_SURFACE || eglMakeCurrent(display, surface, surface, context) != EGL_TRUE) {
            log("OffscreenContext: cannot make the context current (error 0x%x)", eglGetError());
            return false;
        }
        m_surface = surface;
    }
    if (!createFramebuffer()) {
        return false;
    }
    m_valid = true;
    return true;
}

// Needs the new context to be current, and leaves its framebuffer bound for the caller.
bool OffscreenContext::createFramebuffer()
{
    glGenTextures(1, &m_colorTexture);
    glBindTexture(GL_TEXTURE_2D, m_colorTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps, and this texture has a single level.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colorTexture, 0);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("OffscreenContext: framebuffer incomplete (0x%x)", status);
        return false;
    }
    glViewport(0, 0, m_width, m_height);
    return true;
}

void OffscreenContext::makeCurrent()
{
    if (!m_valid) {
        return;
    }
    auto display = static_cast<EGLDisplay>(m_display);
    auto surface = m_surface != nullptr ? static_cast<EGLSurface>(m_surface) : EGL_NO_SURFACE;
    eglMakeCurrent(display, surface, surface, static_cast<EGLContext>(m_context));
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
}

bool OffscreenContext::recreate()
{
    // destroy() leaves the size alone, so it is still there to reuse. The new context shares
    // nothing with the old one, so GL names made by other code are lost and must be built again.
    int width = m_width;
    int height = m_height;
    return init(width, height);
}

void OffscreenContext::destroy()
{
    if (m_display == nullptr) {
        return;
    }
    auto display = static_cast<EGLDisplay>(m_display);
    if (m_context != nullptr) {
        // A context that is still current is not really destroyed until it is released, so it is
        // released first.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, static_cast<EGLContext>(m_context));
    }
    if (m_surface != nullptr) {
        eglDestroySurface(display, static_cast<EGLSurface>(m_surface));
    }
    // The display stays initialised: other contexts of the process may share it.
    m_display = nullptr;
    m_context = nullptr;
    m_surface = nullptr;
    // The texture and the framebuffer went with the context, so their names are only forgotten.
    m_framebuffer = 0;
    m_colorTexture = 0;
    m_valid = false;
}

} // namespace engine
