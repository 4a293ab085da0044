// The machine's floor for one frame, with nothing of ours in it: on the same offscreen context as
// the headless host, the median time to the last pixel of
//   F: a clear and one opaque full-screen picture, one texel a pixel (nearest lookups),
//   the same picture filtered (linear lookups, the price of missing the exact path),
//   L: each further full-screen layer drawn with the normal blend (from F plus three layers).
// scripts/bench-screens prints every screen against these.
//   bench_floor [--size WxH] [--frames N]
#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "EglOffscreen.h"

namespace {

constexpr const char* kVertex = R"(#version 100
attribute vec2 a_position;
varying vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position * 2.0 - 1.0, 0.0, 1.0);
    v_texCoord = a_position;
}
)";

constexpr const char* kFragment = R"(#version 100
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

double nowMillis()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

GLuint compile(GLenum type, const char* source)
{
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// A picture of the screen's size in many colours, opaque or half transparent (premultiplied).
GLuint picture(int width, int height, uint8_t alpha)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        const size_t p = i / 4;
        pixels[i] = static_cast<uint8_t>((p * 7 % 256) * alpha / 255);
        pixels[i + 1] = static_cast<uint8_t>((p / width * 3 % 256) * alpha / 255);
        pixels[i + 2] = static_cast<uint8_t>((p * 13 % 256) * alpha / 255);
        pixels[i + 3] = alpha;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

void filter(GLuint texture, GLint how)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, how);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, how);
}

// Median of `frames` frames, each waited for to the last pixel.
double medianFrame(int frames, GLuint opaque, GLuint layer, int layers)
{
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        const double start = nowMillis();
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_BLEND);
        glBindTexture(GL_TEXTURE_2D, opaque);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, layer);
        for (int l = 0; l < layers; ++l) {
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glFinish();
        times.push_back(nowMillis() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    int width = 1024;
    int height = 768;
    int frames = 120;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        bool ok = true;
        if (arg == "--size" && hasValue) {
            ok = std::sscanf(argv[++i], "%dx%d", &width, &height) == 2 && width > 0 && height > 0;
        } else if (arg == "--frames" && hasValue) {
            frames = std::atoi(argv[++i]);
            ok = frames >= 10;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "usage: %s [--size WxH] [--frames N]\n", argv[0]);
            return 2;
        }
    }
    setenv("LP_NUM_THREADS", "2", 0);
    EGLDisplay display = benchdriver::openDisplay();
    if (display == EGL_NO_DISPLAY || eglInitialize(display, nullptr, nullptr) != EGL_TRUE ||
        benchdriver::makeCurrentContext(display) == EGL_NO_CONTEXT) {
        std::fprintf(stderr, "bench_floor: no offscreen GLES2 context (EGL error 0x%x)\n", eglGetError());
        return 3;
    }
    GLuint target = 0;
    GLuint framebuffer = 0;
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::fprintf(stderr, "bench_floor: no %dx%d framebuffer\n", width, height);
        return 3;
    }
    glViewport(0, 0, width, height);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);

    GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, kVertex));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, kFragment));
    glBindAttribLocation(program, 0, "a_position");
    glLinkProgram(program);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
    const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, corners);

    const GLuint opaque = picture(width, height, 255);
    const GLuint layer = picture(width, height, 128);
    filter(layer, GL_NEAREST);
    constexpr int kLayers = 3;
    filter(opaque, GL_NEAREST);
    medianFrame(10, opaque, layer, 0); // the shaders are compiled at the first draws
    const double floor = medianFrame(frames, opaque, layer, 0);
    const double layered = medianFrame(frames, opaque, layer, kLayers);
    filter(opaque, GL_LINEAR);
    const double linear = medianFrame(frames, opaque, layer, 0);
    std::printf("floor %dx%d: F %.2f ms, filtered %.2f ms, L %.2f ms (frame medians of %d, LP_NUM_THREADS=%s)\n", width,
                height, floor, linear, (layered - floor) / kLayers, frames, std::getenv("LP_NUM_THREADS"));
    return 0;
}
