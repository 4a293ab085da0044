// Opens an offscreen GLES2 context the way the headless host does (surfaceless display, a 1024x768
// framebuffer), clears it once and waits for the pixels, printing how long each step took and,
// like `mellivo --bench`, the wall-clock moment the first frame was done. Nothing else is loaded,
// so launch-to-done here is what the GL driver costs any program.
//   bench_egl_start
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include "EglOffscreen.h"

#include <cstdio>
#include <ctime>

namespace {

double nowMillis()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

int fail(const char* step)
{
    std::fprintf(stderr, "bench_egl_start: %s failed (EGL error 0x%x)\n", step, eglGetError());
    return 1;
}

} // namespace

int main()
{
    const double start = nowMillis();
    EGLDisplay display = benchdriver::openDisplay();
    const double opened = nowMillis();
    if (display == EGL_NO_DISPLAY || eglInitialize(display, nullptr, nullptr) != EGL_TRUE) {
        return fail("eglInitialize");
    }
    const double initialised = nowMillis();
    EGLContext context = benchdriver::makeCurrentContext(display);
    if (context == EGL_NO_CONTEXT) {
        return fail("the context");
    }
    const double current = nowMillis();

    GLuint texture = 0;
    GLuint framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1024, 768, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        return fail("the framebuffer");
    }
    glViewport(0, 0, 1024, 768);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    const double cleared = nowMillis();

    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    std::printf("bench: first frame done at %lld.%09ld s (realtime)\n", static_cast<long long>(wall.tv_sec),
                wall.tv_nsec);
    std::printf("bench: display %.1f ms, eglInitialize %.1f ms, context %.1f ms, first clear %.1f ms\n", opened - start,
                initialised - opened, current - initialised, cleared - current);
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    eglTerminate(display);
    return 0;
}
