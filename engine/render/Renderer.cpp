#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

// Positions are projected by a scale and an offset: the layout space is a flat rectangle.
constexpr const char* kTexturedVertex = R"(#version 100
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform vec4 u_projection;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

constexpr const char* kTexturedFragment = R"(#version 100
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// Quads in plain white at full opacity: the picture as it is, without a colour to multiply by.
constexpr const char* kPlainVertex = R"(#version 100
attribute vec2 a_position;
attribute vec2 a_texCoord;
uniform vec4 u_projection;
varying vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
    v_texCoord = a_texCoord;
}
)";

constexpr const char* kPlainFragment = R"(#version 100
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

constexpr const char* kColorVertex = R"(#version 100
attribute vec2 a_position;
attribute vec4 a_color;
uniform vec4 u_projection;
varying vec4 v_color;
void main() {
    gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
    v_color = a_color;
}
)";

constexpr const char* kColorFragment = R"(#version 100
precision mediump float;
varying vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

unsigned int s_contextGeneration = 0;

// Adds the calling thread's CPU time over its own lifetime to a counter.
class SubmitTimer {
public:
    explicit SubmitTimer(double& total) : m_total(total), m_start(threadCpuMillis()) {}
    ~SubmitTimer() { m_total += threadCpuMillis() - m_start; }
    SubmitTimer(const SubmitTimer&) = delete;
    SubmitTimer& operator=(const SubmitTimer&) = delete;

private:
    static double threadCpuMillis()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    }

    double& m_total;
    double m_start;
};

enum Attribute : GLuint { kPosition = 0, kTexCoord = 1, kColor = 2 };

GLuint compileShader(GLenum type, const char* source)
{
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char info[512] = {};
        glGetShaderInfoLog(shader, sizeof(info), nullptr, info);
        log("Renderer: shader does not compile: %s", info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint linkProgram(const char* vertexSource, const char* fragmentSource, bool textured)
{
    GLuint vertex = compileShader(GL_VERTEX_SHADER, vertexSource);
    GLuint fragment = compileShader(GL_FRAGMENT_SHADER, fragmentSource);
    if (vertex == 0 || fragment == 0) {
        glDeleteShader(vertex); // 0 is ignored
        glDeleteShader(fragment);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glBindAttribLocation(program, kPosition, "a_position");
    if (textured) {
        glBindAttribLocation(program, kTexCoord, "a_texCoord");
    }
    glBindAttribLocation(program, kColor, "a_color");
    glLinkProgram(program);
    // Flagged for deletion; they go with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char info[512] = {};
        glGetProgramInfoLog(program, sizeof(info), nullptr, info);
        log("Renderer: shader program does not link: %s", info);
        glDeleteProgram(program);
        return 0;
    }
    if (textured) {
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
    }
    return program;
}

} // namespace

Renderer::Renderer()
{
    m_heldQuads.reserve(kMaxQuadsPerBatch);
    Texture2D::addListener(this);
}

Renderer::~Renderer()
{
    Texture2D::removeListener(this);
    if (m_ready) {
        releaseGL();
    }
}

bool Renderer::init()
{
    m_ready = buildGL();
    return m_ready;
}

void Renderer::textureChanging(GLuint name)
{
    if (!m_ready || name == 0) {
        return;
    }
    // A picture may have changed under a backdrop held alike.
    for (KeptBackdrop& kept : m_kept) {
        kept.forget();
    }
    const bool held =
        std::any_of(m_held.begin(), m_held.end(), [name](const Batch& batch) { return batch.texture == name; });
    if (held || (m_open.count > 0 && m_open.texture == name)) {
        flush();
    }
}

bool Renderer::reset()
{
    // The old names belong to a context that is gone: forget them without deleting.
    m_textured = m_plain = m_color = m_vertexBuffer = m_indexBuffer = 0;
    for (KeptBackdrop& kept : m_kept) {
        kept = KeptBackdrop{};
    }
    m_open = Batch{};
    m_held.clear();
    m_heldQuads.clear();
    m_targets.clear();
    m_scissors.clear();
    m_scissorDepths.clear();
    invalidateState();
    m_ready = buildGL();
    return m_ready;
}

unsigned int Renderer::getContextGeneration()
{
    return s_contextGeneration;
}

bool Renderer::buildGL()
{
    ++s_contextGeneration;
    m_textured = linkProgram(kTexturedVertex, kTexturedFragment, true);
    m_plain = linkProgram(kPlainVertex, kPlainFragment, true);
    m_color = linkProgram(kColorVertex, kColorFragment, false);
    if (m_textured == 0 || m_plain == 0 || m_color == 0) {
        releaseGL();
        return false;
    }
    m_texturedProjection = glGetUniformLocation(m_textured, "u_projection");
    m_plainProjection = glGetUniformLocation(m_plain, "u_projection");
    m_colorProjection = glGetUniformLocation(m_color, "u_projection");

    std::vector<GLushort> indices(kMaxQuadsPerBatch * 6);
    for (size_t q = 0; q < kMaxQuadsPerBatch; ++q) {
        auto base = static_cast<GLushort>(q * 4);
        GLushort* i = &indices[q * 6];
        i[0] = base;
        i[1] = static_cast<GLushort>(base + 1);
        i[2] = static_cast<GLushort>(base + 2);
        i[3] = static_cast<GLushort>(base + 2);
        i[4] = static_cast<GLushort>(base + 1);
        i[5] = static_cast<GLushort>(base + 3);
    }
    glGenBuffers(1, &m_vertexBuffer);
    glGenBuffers(1, &m_indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)), indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kMaxQuadsPerBatch * sizeof(Quad)), nullptr, GL_STREAM_DRAW);

    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    m_baseFramebuffer = static_cast<GLuint>(framebuffer);
    invalidateState();
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        log("Renderer: GL error 0x%x while building the renderer's objects", error);
        releaseGL();
        return false;
    }
    return true;
}

void Renderer::releaseGL()
{
    // Deleting 0 is ignored, so a build that stopped half way is undone as well.
    glDeleteProgram(m_textured);
    glDeleteProgram(m_plain);
    glDeleteProgram(m_color);
    glDeleteBuffers(1, &m_vertexBuffer);
    glDeleteBuffers(1, &m_indexBuffer);
    m_textured = m_plain = m_color = m_vertexBuffer = m_indexBuffer = 0;
    for (KeptBackdrop& kept : m_kept) {
        kept = KeptBackdrop{};
    }
}

void Renderer::invalidateState()
{
    m_boundProgram = Program::None;
    m_boundTexture = 0;
    m_blendKnown = false;
    ++m_projectionGeneration;
    // Whatever the caller draws next comes after what is held, so that goes out first, and under the
    // clipping in force now.
    if (m_open.count > 0 || !m_held.empty()) {
        flush();
    }
    if (m_ready && !m_targets.empty()) {
        m_clipKnown = false;
        applyScissor();
    }
    m_clipKnown = false;
}

void Renderer::beginFrame(const Rect& viewportPixels, const Rect& space, const Color4F& clear)
{
    m_heldIsAll = false; // the clear is not held
    ++m_frameNumber;
    m_open = Batch{};
    m_held.clear();
    m_heldQuads.clear();
    m_frame = Figures{};
    m_targets.clear();
    m_scissors.clear();
    m_scissorDepths.clear();
    invalidateState();
    if (!m_ready) {
        return;
    }
    SubmitTimer timer(m_submitMillis);
    // Other GL code may have changed the buffers and attributes since the last frame.
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    m_clipKnown = true;
    m_clipOn = false;
    glEnable(GL_BLEND);
    m_targets.push_back(Target{m_baseFramebuffer, viewportPixels, space, Rect(), false});
    applyTarget(m_targets.back());
    // The clear reaches past the viewport to the whole framebuffer: it always goes out.
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClear(GL_COLOR_BUFFER_BIT);
}

void Renderer::endFrame()
{
    flush();
    m_last = m_frame;
    // A backdrop not shown this frame is gone: so is the picture kept of it.
    for (KeptBackdrop& kept : m_kept) {
        if (kept.shown != m_frameNumber) {
            kept = KeptBackdrop{};
        }
    }
}

namespace {

// Corners in the renderer's order (lower left, lower right, upper left, upper right) on an
// axis-aligned rectangle.
bool isUpright(const Quad& quad)
{
    const QuadVertex* c = quad.corners;
    return c[0].y == c[1].y && c[2].y == c[3].y && c[0].x == c[2].x && c[1].x == c[3].x;
}

bool isPlainWhite(const Quad& quad)
{
    for (const QuadVertex& corner : quad.corners) {
        if ((corner.r & corner.g & corner.b & corner.a) != 255) {
            return false;
        }
    }
    return true;
}

bool coversFully(const Quad& quad)
{
    for (const QuadVertex& corner : quad.corners) {
        if (corner.a != 255) {
            return false;
        }
    }
    return true;
}

// An opaque quad drawn "over" replaces what is below exactly: drawing it without blending gives
// the same pixels and spares the rasteriser reading and mixing the target.
BlendFunc effectiveBlend(const Quad& quad, bool opaqueSource, const BlendFunc& blend)
{
    if (opaqueSource && blend == BlendFunc::premultiplied() && coversFully(quad)) {
        return BlendFunc::disabled();
    }
    return blend;
}

} // namespace

void Renderer::drawQuad(const Quad& quad, Texture2D* texture, const BlendFunc& blend)
{
    drawQuad(quad, texture, blend, texture != nullptr && texture->isOpaque());
}

void Renderer::drawQuad(const Quad& quad, Texture2D* texture, const BlendFunc& blend, bool opaquePart, bool oneColour)
{
    GLuint name = texture != nullptr ? texture->getName() : 0;
    if (name == 0) {
        return;
    }
    addQuad(quad, isPlainWhite(quad) ? Program::Plain : Program::Textured, texture,
            effectiveBlend(quad, opaquePart, blend), oneColour);
}

void Renderer::drawColorQuad(const Quad& quad, const BlendFunc& blend)
{
    addQuad(quad, Program::Color, nullptr, effectiveBlend(quad, true, blend));
}

void Renderer::addQuad(const Quad& given, Program program, Texture2D* texture, const BlendFunc& blend, bool oneColour)
{
    if (!m_ready || m_targets.empty()) {
        return;
    }
    Quad snapped;
    const Quad& quad = snapsToPixels(given, texture, blend, snapped) ? snapped : given;
    if (m_targets.back().pushed) {
        noteDrawn(quad);
    }
    if (hidesEverything(quad, blend)) {
        // Nothing held so far can show: this quad replaces every pixel of the target.
        m_open = Batch{};
        m_held.clear();
        m_heldQuads.clear();
        m_heldIsAll = true;
    }
    const GLuint name = texture != nullptr ? texture->getName() : 0;
    const bool texelExact =
        texture != nullptr && texture->isAntiAliased() && (oneColour || isTexelExact(quad, texture));
    const bool clipped = isClipped();
    const Rect clip = clipped ? m_scissors.back() : Rect();
    const bool sameBatch = m_open.count > 0 && m_open.program == program && m_open.texture == name &&
                           m_open.blend == blend && m_open.texelExact == texelExact && m_open.clipped == clipped &&
                           m_open.clip == clip;
    if (!sameBatch || m_open.count >= kMaxQuadsPerBatch) {
        closeBatch();
        m_open.program = program;
        m_open.texture = name;
        m_open.keep = texture;
        m_open.blend = blend;
        m_open.texelExact = texelExact;
        m_open.clipped = clipped;
        m_open.clip = clip;
        m_open.first = m_heldQuads.size();
    }
    m_heldQuads.push_back(quad);
    ++m_open.count;
}

double Renderer::pixelArea(const Quad& quad) const
{
    // Two triangles (0, 1, 2) and (2, 1, 3), as the quad is drawn.
    const Target& target = m_targets.back();
    const double k = static_cast<double>(target.viewport.size.width / target.space.size.width) *
                     static_cast<double>(target.viewport.size.height / target.space.size.height);
    const QuadVertex* c = quad.corners;
    const auto twice = [](const QuadVertex& a, const QuadVertex& b, const QuadVertex& d) {
        return std::fabs(static_cast<double>((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)));
    };
    return (twice(c[0], c[1], c[2]) + twice(c[2], c[1], c[3])) * 0.5 * k;
}

bool Renderer::snapsToPixels(const Quad& quad, const Texture2D* texture, const BlendFunc& blend, Quad& snapped) const
{
    // An opaque backdrop (as wide or as high as the target) shown at one texel a pixel, only off the
    // pixel grid as it scrolls by: moved by under half a pixel onto it, it shows its own texels instead
    // of a blur of them. Only whole pictures: the opaque cells of another one stay with its other cells.
    if (texture == nullptr || !texture->isAntiAliased() || !texture->isOpaque() || blend != BlendFunc::disabled()) {
        return false;
    }
    const QuadVertex* c = quad.corners;
    const bool uprightPicture = c[0].v == c[1].v && c[2].v == c[3].v && c[0].u == c[2].u && c[1].u == c[3].u;
    if (!isUpright(quad) || !uprightPicture) {
        return false;
    }
    const Target& target = m_targets.back();
    const float kx = target.viewport.size.width / target.space.size.width;
    const float ky = target.viewport.size.height / target.space.size.height;
    const float pixelsWide = std::fabs(c[1].x - c[0].x) * kx;
    const float pixelsHigh = std::fabs(c[2].y - c[0].y) * ky;
    const float texelsWide = std::fabs(c[1].u - c[0].u) * static_cast<float>(texture->getPixelsWide());
    const float texelsHigh = std::fabs(c[2].v - c[0].v) * static_cast<float>(texture->getPixelsHigh());
    constexpr float kSlack = 1e-3f;
    if (std::fabs(pixelsWide - texelsWide) >= kSlack || std::fabs(pixelsHigh - texelsHigh) >= kSlack) {
        return false;
    }
    if (pixelsWide < target.viewport.size.width - kSlack && pixelsHigh < target.viewport.size.height - kSlack) {
        return false;
    }
    const float x0 = target.viewport.origin.x + (c[0].x - target.space.origin.x) * kx;
    const float y0 = target.viewport.origin.y + (c[0].y - target.space.origin.y) * ky;
    const float dx = (std::round(x0) - x0) / kx;
    const float dy = (std::round(y0) - y0) / ky;
    if (std::fabs(dx * kx) < kSlack && std::fabs(dy * ky) < kSlack) {
        return false; // on the grid already
    }
    snapped = quad;
    for (QuadVertex& corner : snapped.corners) {
        corner.x += dx;
        corner.y += dy;
    }
    return true;
}

bool Renderer::isTexelExact(const Quad& quad, const Texture2D* texture) const
{
    // Sampled at texel centres, linear filtering gives exactly the texel: the cheaper nearest
    // lookup then shows the same pixels.
    if (texture == nullptr || !texture->isAntiAliased()) {
        return false;
    }
    const QuadVertex* c = quad.corners;
    const bool uprightPicture = c[0].v == c[1].v && c[2].v == c[3].v && c[0].u == c[2].u && c[1].u == c[3].u;
    if (!isUpright(quad) || !uprightPicture) {
        return false;
    }
    const Target& target = m_targets.back();
    const float kx = target.viewport.size.width / target.space.size.width;
    const float ky = target.viewport.size.height / target.space.size.height;
    const float x0 = target.viewport.origin.x + (c[0].x - target.space.origin.x) * kx;
    const float y0 = target.viewport.origin.y + (c[0].y - target.space.origin.y) * ky;
    const float pixelsWide = std::fabs(c[1].x - c[0].x) * kx;
    const float pixelsHigh = std::fabs(c[2].y - c[0].y) * ky;
    const float texelsWide = std::fabs(c[1].u - c[0].u) * static_cast<float>(texture->getPixelsWide());
    const float texelsHigh = std::fabs(c[2].v - c[0].v) * static_cast<float>(texture->getPixelsHigh());
    constexpr float kSlack = 1e-3f;
    const auto whole = [](float value) { return std::fabs(value - std::round(value)) < kSlack; };
    return whole(x0) && whole(y0) && std::fabs(pixelsWide - texelsWide) < kSlack &&
           std::fabs(pixelsHigh - texelsHigh) < kSlack;
}

bool Renderer::hidesEverything(const Quad& quad, const BlendFunc& blend) const
{
    const size_t base = m_scissorDepths.empty() ? 0 : m_scissorDepths.back();
    if (blend != BlendFunc::disabled() || m_scissors.size() > base) {
        return false;
    }
    // An upright quad that takes every pixel's centre of the target: its edges reach to within a
    // quarter of a pixel of the target's edges or past them (a backdrop a hair short of the edge
    // still covers the last pixel's centre).
    if (!isUpright(quad)) {
        return false;
    }
    const QuadVertex* c = quad.corners;
    const Rect& space = m_targets.back().space;
    const Rect& viewport = m_targets.back().viewport;
    const float slackX = 0.25f * space.size.width / viewport.size.width;
    const float slackY = 0.25f * space.size.height / viewport.size.height;
    const float minX = std::min(c[0].x, c[1].x);
    const float maxX = std::max(c[0].x, c[1].x);
    const float minY = std::min(c[0].y, c[2].y);
    const float maxY = std::max(c[0].y, c[2].y);
    return minX <= space.getMinX() + slackX && maxX >= space.getMaxX() - slackX && minY <= space.getMinY() + slackY &&
           maxY >= space.getMaxY() - slackY;
}

void Renderer::bindProgram(Program program)
{
    struct Bound {
        GLuint name;
        GLint projection;
        unsigned int* seen;
    };
    Bound bound{m_color, m_colorProjection, &m_colorProjectionSeen};
    switch (program) {
    case Program::Textured:
        bound = Bound{m_textured, m_texturedProjection, &m_texturedProjectionSeen};
        break;
    case Program::Plain:
        bound = Bound{m_plain, m_plainProjection, &m_plainProjectionSeen};
        break;
    default:
        break;
    }
    if (program != m_boundProgram) {
        glUseProgram(bound.name);
        m_boundProgram = program;
    }
    // Each program keeps its own projection; set it again only after the target changed.
    if (*bound.seen == m_projectionGeneration) {
        return;
    }
    const Rect& s = m_targets.back().space;
    float sx = 2.0f / s.size.width;
    float sy = 2.0f / s.size.height;
    glUniform4f(bound.projection, sx, sy, -1.0f - s.origin.x * sx, -1.0f - s.origin.y * sy);
    *bound.seen = m_projectionGeneration;
}

void Renderer::bindBlend(const BlendFunc& blend)
{
    if (m_blendKnown && blend == m_boundBlend) {
        return;
    }
    if (blend == BlendFunc::disabled()) {
        glDisable(GL_BLEND);
        m_boundBlend = blend;
        m_blendKnown = true;
        return;
    }
    glEnable(GL_BLEND);
    if (blend.keepsTargetAlpha) {
        glBlendFuncSeparate(blend.src, blend.dst, GL_ZERO, GL_ONE);
    } else {
        glBlendFunc(blend.src, blend.dst);
    }
    m_boundBlend = blend;
    m_blendKnown = true;
}

void Renderer::bindTexture(GLuint name)
{
    if (name == m_boundTexture) {
        return;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    m_boundTexture = name;
}

void Renderer::flush()
{
    closeBatch();
    submitHeld();
}

void Renderer::closeBatch()
{
    if (m_open.count > 0) {
        m_held.push_back(std::move(m_open));
    }
    m_open = Batch{};
}

namespace {

bool liesWithin(const Quad& quad, const Rect& rect)
{
    return std::all_of(std::begin(quad.corners), std::end(quad.corners), [&rect](const QuadVertex& c) {
        return c.x >= rect.getMinX() && c.x <= rect.getMaxX() && c.y >= rect.getMinY() && c.y <= rect.getMaxY();
    });
}

// The part [x0, x1] x [y0, y1] of an upright quad whose picture is upright too, its corners in the
// same order and its texture coordinates following along; the quad's own edges keep their values.
Quad partOf(const Quad& quad, float x0, float x1, float y0, float y1)
{
    const QuadVertex* c = quad.corners;
    const auto u = [c](float x) {
        return x == c[0].x   ? c[0].u
               : x == c[1].x ? c[1].u
                             : c[0].u + (x - c[0].x) * (c[1].u - c[0].u) / (c[1].x - c[0].x);
    };
    const auto v = [c](float y) {
        return y == c[0].y   ? c[0].v
               : y == c[2].y ? c[2].v
                             : c[0].v + (y - c[0].y) * (c[2].v - c[0].v) / (c[2].y - c[0].y);
    };
    const float left = c[0].x < c[1].x ? x0 : x1;
    const float right = c[0].x < c[1].x ? x1 : x0;
    const float bottom = c[0].y < c[2].y ? y0 : y1;
    const float top = c[0].y < c[2].y ? y1 : y0;
    Quad part = quad;
    const float xs[2] = {left, right};
    const float ys[2] = {bottom, top};
    for (int i = 0; i < 4; ++i) {
        part.corners[i].x = xs[i & 1];
        part.corners[i].y = ys[i >> 1];
        part.corners[i].u = u(xs[i & 1]);
        part.corners[i].v = v(ys[i >> 1]);
    }
    return part;
}

// Appends the parts of the quad around the hole (at most four) and gives true; false (nothing
// appended) when the quad is not an upright picture of one colour or misses the hole.
bool appendPartsAround(const Quad& quad, const Rect& hole, std::vector<Quad>& out)
{
    const QuadVertex* c = quad.corners;
    const bool upright = c[0].y == c[1].y && c[2].y == c[3].y && c[0].x == c[2].x && c[1].x == c[3].x &&
                         c[0].v == c[1].v && c[2].v == c[3].v && c[0].u == c[2].u && c[1].u == c[3].u;
    const bool oneTint = std::all_of(std::begin(quad.corners), std::end(quad.corners), [c](const QuadVertex& v) {
        return v.r == c[0].r && v.g == c[0].g && v.b == c[0].b && v.a == c[0].a;
    });
    if (!upright || !oneTint || c[0].x == c[1].x || c[0].y == c[2].y) {
        return false;
    }
    const float minX = std::min(c[0].x, c[1].x);
    const float maxX = std::max(c[0].x, c[1].x);
    const float minY = std::min(c[0].y, c[2].y);
    const float maxY = std::max(c[0].y, c[2].y);
    const float holeX0 = std::max(minX, hole.getMinX());
    const float holeX1 = std::min(maxX, hole.getMaxX());
    const float holeY0 = std::max(minY, hole.getMinY());
    const float holeY1 = std::min(maxY, hole.getMaxY());
    if (holeX0 >= holeX1 || holeY0 >= holeY1) {
        return false;
    }
    // Whole rows below and above the hole, then what is left and right of it.
    if (minY < holeY0) {
        out.push_back(partOf(quad, minX, maxX, minY, holeY0));
    }
    if (holeY1 < maxY) {
        out.push_back(partOf(quad, minX, maxX, holeY1, maxY));
    }
    if (minX < holeX0) {
        out.push_back(partOf(quad, minX, holeX0, holeY0, holeY1));
    }
    if (holeX1 < maxX) {
        out.push_back(partOf(quad, holeX1, maxX, holeY0, holeY1));
    }
    return true;
}

} // namespace

Size Renderer::getPointsPerPixel() const
{
    if (m_targets.empty()) {
        return Size(1.0f, 1.0f);
    }
    const Target& target = m_targets.back();
    return Size(target.space.size.width / target.viewport.size.width,
                target.space.size.height / target.viewport.size.height);
}

void Renderer::coverAhead(const Rect& rect)
{
    // Under clipping the cover shows only in part.
    if (!m_ready || m_targets.empty() || rect.size.width <= 0.0f || rect.size.height <= 0.0f || isClipped()) {
        return;
    }
    closeBatch();
    m_scratchBatches.clear();
    m_scratchQuads.clear();
    for (Batch& batch : m_held) {
        // Only pieces that sample one texel a pixel and replace what is below look the same cut up.
        const bool cuttable = batch.texelExact && batch.blend == BlendFunc::disabled();
        const size_t first = m_scratchQuads.size();
        for (size_t i = batch.first; i < batch.first + batch.count; ++i) {
            const Quad& quad = m_heldQuads[i];
            if (liesWithin(quad, rect)) {
                continue;
            }
            if (!cuttable || !appendPartsAround(quad, rect, m_scratchQuads)) {
                m_scratchQuads.push_back(quad);
            }
        }
        batch.first = first;
        batch.count = m_scratchQuads.size() - first;
        if (batch.count > 0) {
            holdBatch(std::move(batch), m_scratchBatches);
        }
    }
    m_held.swap(m_scratchBatches);
    m_heldQuads.swap(m_scratchQuads);
    m_scratchBatches.clear();
}

void Renderer::holdBatch(Batch batch, std::vector<Batch>& into) const
{
    while (batch.count > kMaxQuadsPerBatch) {
        Batch part = batch;
        part.count = kMaxQuadsPerBatch;
        into.push_back(std::move(part));
        batch.first += kMaxQuadsPerBatch;
        batch.count -= kMaxQuadsPerBatch;
    }
    into.push_back(std::move(batch));
}

void Renderer::submitHeld()
{
    if (!m_ready || m_targets.empty()) {
        m_held.clear();
        m_heldQuads.clear();
        return;
    }
    SubmitTimer timer(m_submitMillis);
    // Whatever comes next is drawn over pixels that are no longer held.
    m_heldIsAll = m_heldIsAll && m_held.empty();
    for (const Batch& batch : m_held) {
        submitBatch(batch);
    }
    m_held.clear();
    m_heldQuads.clear();
}

void Renderer::submitBatch(const Batch& batch)
{
    bindProgram(batch.program);
    bindBlend(batch.blend);
    applyClip(batch.clipped, batch.clip);
    const bool textured = batch.program != Program::Color;
    if (textured) {
        bindTexture(batch.texture);
    }
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(batch.count * sizeof(Quad)), &m_heldQuads[batch.first]);
    const auto stride = static_cast<GLsizei>(sizeof(QuadVertex));
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(QuadVertex, x)));
    if (textured) {
        glEnableVertexAttribArray(kTexCoord);
        glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(QuadVertex, u)));
    } else {
        glDisableVertexAttribArray(kTexCoord);
    }
    glEnableVertexAttribArray(kColor);
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(QuadVertex, r)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    if (batch.texelExact) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.count * 6), GL_UNSIGNED_SHORT, nullptr);
    if (batch.texelExact) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    const auto quads = static_cast<unsigned int>(batch.count);
    double pixels = 0.0;
    for (size_t i = batch.first; i < batch.first + batch.count; ++i) {
        pixels += pixelArea(m_heldQuads[i]);
    }
    (batch.blend == BlendFunc::disabled() ? m_frame.unblendedPixels : m_frame.blendedPixels) += pixels;
    ++m_frame.drawCalls;
    m_frame.quads += quads;
    m_frame.unblendedQuads += batch.blend == BlendFunc::disabled() ? quads : 0;
    m_frame.texelExactQuads += batch.texelExact ? quads : 0;
}

// ---- backdrops kept from frame to frame ----

void Renderer::KeptBackdrop::forget()
{
    batches.clear();
    keep.clear();
    quads.clear();
    ready = false;
}

void Renderer::keepBackdrop(Backdrop stage)
{
    if (!m_ready || m_targets.size() != 1 || !m_heldIsAll || isClipped()) {
        return;
    }
    closeBatch();
    KeptBackdrop& kept = m_kept[stage == Backdrop::Below ? 0 : 1];
    kept.shown = m_frameNumber;
    if (heldMatches(kept)) {
        if (kept.ready) {
            showKept(kept);
        } else {
            // The second frame alike: draw it once more and keep its pixels; from now on the frame
            // goes on over them as it will in the frames that show them.
            flush();
            kept.ready = copyTarget(kept);
            if (kept.ready) {
                showKept(kept);
            }
        }
        return;
    }
    // Something moved: remember what was held, to know the next frame that is the same again.
    kept.forget();
    kept.viewport = m_targets.back().viewport;
    kept.quads.assign(m_heldQuads.begin(), m_heldQuads.end());
    for (const Batch& batch : m_held) {
        kept.keep.push_back(batch.keep);
        kept.batches.push_back(HeldBatch{batch.program, batch.keep.get(), batch.blend, batch.texelExact, batch.clipped,
                                         batch.clip, batch.count, copiesOf(batch.keep.get())});
    }
    kept.targetDraws = m_targetDraws;
}

bool Renderer::heldMatches(const KeptBackdrop& kept) const
{
    if (kept.batches.size() != m_held.size() || kept.quads.size() != m_heldQuads.size() ||
        !(kept.viewport == m_targets.back().viewport) || m_held.empty()) {
        return false;
    }
    bool drawsATarget = false;
    for (size_t i = 0; i < m_held.size(); ++i) {
        const Batch& now = m_held[i];
        const HeldBatch& then = kept.batches[i];
        if (now.program != then.program || now.keep.get() != then.texture || now.blend != then.blend ||
            now.texelExact != then.texelExact || now.clipped != then.clipped || !(now.clip == then.clip) ||
            now.count != then.count || copiesOf(now.keep.get()) != then.copies) {
            return false;
        }
        // Render targets drawn into by the scene (the kept pictures are told apart by their copies).
        drawsATarget = drawsATarget || (now.keep && now.keep->isRenderTarget() && copiesOf(now.keep.get()) == 0);
    }
    // A render target shown in it (a kept backdrop too) may have been drawn into since.
    if (drawsATarget && m_targetDraws != kept.targetDraws) {
        return false;
    }
    return std::memcmp(m_heldQuads.data(), kept.quads.data(), m_heldQuads.size() * sizeof(Quad)) == 0;
}

bool Renderer::copyTarget(KeptBackdrop& kept)
{
    const Target& target = m_targets.back();
    const int x = static_cast<int>(std::lround(target.viewport.origin.x));
    const int y = static_cast<int>(std::lround(target.viewport.origin.y));
    const int w = static_cast<int>(std::lround(target.viewport.size.width));
    const int h = static_cast<int>(std::lround(target.viewport.size.height));
    if (!kept.picture || kept.picture->getPixelsWide() != w || kept.picture->getPixelsHigh() != h) {
        kept.picture = Texture2D::createRenderTarget(w, h);
    }
    const GLuint name = kept.picture ? kept.picture->getName() : 0;
    if (name == 0) {
        return false;
    }
    SubmitTimer timer(m_submitMillis);
    bindTexture(name);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, w, h);
    // Its pixels are new: a backdrop that shows this one is not the same as before.
    ++kept.copies;
    return glGetError() == GL_NO_ERROR;
}

unsigned int Renderer::copiesOf(const Texture2D* texture) const
{
    for (const KeptBackdrop& kept : m_kept) {
        if (texture != nullptr && kept.picture.get() == texture) {
            return kept.copies;
        }
    }
    return 0;
}

void Renderer::showKept(const KeptBackdrop& kept)
{
    // Over the whole target, rows as they were read (the lowest first), one texel a pixel.
    const Rect& space = m_targets.back().space;
    const float xs[2] = {space.getMinX(), space.getMaxX()};
    const float ys[2] = {space.getMinY(), space.getMaxY()};
    Quad quad;
    for (int i = 0; i < 4; ++i) {
        quad.corners[i] = QuadVertex{
            xs[i & 1], ys[i >> 1], static_cast<float>(i & 1), static_cast<float>(i >> 1), 255, 255, 255, 255};
    }
    // Opaque over everything: what is held goes, as for any such quad.
    addQuad(quad, Program::Plain, kept.picture.get(), BlendFunc::disabled());
}

// ---- targets and clipping ----

void Renderer::applyTarget(const Target& target)
{
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(static_cast<GLint>(std::lround(target.viewport.origin.x)),
               static_cast<GLint>(std::lround(target.viewport.origin.y)),
               static_cast<GLsizei>(std::lround(target.viewport.size.width)),
               static_cast<GLsizei>(std::lround(target.viewport.size.height)));
    ++m_projectionGeneration;
}

void Renderer::pushRenderTarget(GLuint framebuffer, const Rect& viewportPixels, const Rect& space)
{
    flush();
    ++m_targetDraws;
    // Render textures may draw outside a frame, before the first one set GL up.
    glEnable(GL_BLEND);
    m_blendKnown = false;
    // Scissors belong to the target they were made in; the new target starts unclipped.
    m_scissorDepths.push_back(m_scissors.size());
    m_targets.push_back(Target{framebuffer, viewportPixels, space, Rect(), true});
    applyTarget(m_targets.back());
    applyScissor();
}

void Renderer::noteDrawn(const Quad& quad)
{
    float minX = quad.corners[0].x;
    float maxX = minX;
    float minY = quad.corners[0].y;
    float maxY = minY;
    for (const QuadVertex& corner : quad.corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    const Rect pixels = toPixels(Rect(minX, minY, maxX - minX, maxY - minY));
    Rect& drawn = m_targets.back().drawn;
    const bool empty = drawn.size.width <= 0.0f || drawn.size.height <= 0.0f;
    drawn = empty ? pixels : drawn.unionWith(pixels);
}

Rect Renderer::popRenderTarget()
{
    if (m_targets.empty() || m_scissorDepths.empty()) {
        log("Renderer::popRenderTarget without a matching push");
        return Rect();
    }
    flush();
    const Rect drawn = m_targets.back().drawn;
    m_targets.pop_back();
    m_scissors.resize(std::min(m_scissors.size(), m_scissorDepths.back()));
    m_scissorDepths.pop_back();
    if (m_targets.empty()) {
        // Pushed before any frame: back to the base framebuffer; the next frame sets the rest.
        glBindFramebuffer(GL_FRAMEBUFFER, m_baseFramebuffer);
        ++m_projectionGeneration;
        applyScissor();
        return drawn;
    }
    applyTarget(m_targets.back());
    applyScissor();
    return drawn;
}

Rect Renderer::toPixels(const Rect& rect) const
{
    const Target& target = m_targets.back();
    float kx = target.viewport.size.width / target.space.size.width;
    float ky = target.viewport.size.height / target.space.size.height;
    return Rect(target.viewport.origin.x + (rect.origin.x - target.space.origin.x) * kx,
                target.viewport.origin.y + (rect.origin.y - target.space.origin.y) * ky, rect.size.width * kx,
                rect.size.height * ky);
}

void Renderer::pushScissor(const Rect& rect)
{
    if (m_targets.empty()) {
        return;
    }
    // Held batches keep the clipping they were drawn under: nothing needs to go out now.
    closeBatch();
    Rect pixels = toPixels(rect);
    size_t base = m_scissorDepths.empty() ? 0 : m_scissorDepths.back();
    if (m_scissors.size() > base) {
        pixels = pixels.intersection(m_scissors.back());
    }
    m_scissors.push_back(pixels);
}

void Renderer::popScissor()
{
    size_t base = m_scissorDepths.empty() ? 0 : m_scissorDepths.back();
    if (m_scissors.size() <= base) {
        log("Renderer::popScissor without a matching push");
        return;
    }
    closeBatch();
    m_scissors.pop_back();
}

bool Renderer::isClipped() const
{
    const size_t base = m_scissorDepths.empty() ? 0 : m_scissorDepths.back();
    return m_scissors.size() > base;
}

void Renderer::applyScissor()
{
    applyClip(isClipped(), isClipped() ? m_scissors.back() : Rect());
}

void Renderer::applyClip(bool clipped, const Rect& r)
{
    if (m_clipKnown && clipped == m_clipOn && (!clipped || r == m_clipApplied)) {
        return;
    }
    m_clipKnown = true;
    m_clipOn = clipped;
    m_clipApplied = r;
    if (!clipped) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    auto x0 = static_cast<GLint>(std::floor(r.getMinX() + 0.5f));
    auto y0 = static_cast<GLint>(std::floor(r.getMinY() + 0.5f));
    auto x1 = static_cast<GLint>(std::floor(r.getMaxX() + 0.5f));
    auto y1 = static_cast<GLint>(std::floor(r.getMaxY() + 0.5f));
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

// ---- read-back ----

std::vector<uint8_t> Renderer::readPixels(int x, int y, int width, int height)
{
    flush();
    if (width <= 0 || height <= 0) {
        return {};
    }
    std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(bottomUp.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int r = 0; r < height; ++r) {
        std::copy_n(bottomUp.data() + static_cast<size_t>(height - 1 - r) * row, row,
                    topDown.data() + static_cast<size_t>(r) * row);
    }
    return topDown;
}

Color4B Renderer::readPixelAt(const Vec2& point)
{
    if (m_targets.empty()) {
        return Color4B{0, 0, 0, 0};
    }
    Rect pixel = toPixels(Rect(point, Size(0.0f, 0.0f)));
    std::vector<uint8_t> rgba =
        readPixels(static_cast<int>(std::floor(pixel.origin.x)), static_cast<int>(std::floor(pixel.origin.y)), 1, 1);
    return Color4B{rgba[0], rgba[1], rgba[2], rgba[3]};
}

} // namespace engine
