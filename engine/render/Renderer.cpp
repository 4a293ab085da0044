#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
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

// Texture coordinates are read in full floats where the GPU has them: in half floats (11 bits) the
// texel centres of a picture over 1024 texels wide, such as a screen-sized render texture on a
// phone, fall between two values, and nearest lookups would take a neighbouring texel.
constexpr const char* kTexturedFragment = R"(#version 100
precision mediump float;
uniform sampler2D u_texture;
#ifdef GL_FRAGMENT_PRECISION_HIGH
varying highp vec2 v_texCoord;
#else
varying vec2 v_texCoord;
#endif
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
#ifdef GL_FRAGMENT_PRECISION_HIGH
varying highp vec2 v_texCoord;
#else
varying vec2 v_texCoord;
#endif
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

// Shared by all renderers and raised at each buildGL(), failed builds included. A changed number
// tells that GL objects were built again since it was last read.
unsigned int s_contextGeneration = 0;

// What a blended pixel costs against one drawn unblended: blending reads the target as well.
constexpr double kBlendedCost = 1.5;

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
        // This clock advances only while the thread runs, so time spent asleep waiting for the
        // driver is not counted. 2 s and 500000000 ns give 2500 ms.
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    }

    double& m_total;
    double m_start;
};

// Fixed locations shared by the three programs, so submitBatch() can describe the vertices without
// asking each program where its attributes are.
enum Attribute : GLuint { kPosition = 0, kTexCoord = 1, kColor = 2 };

// Returns 0 when compiling fails, with the shader already deleted; otherwise the caller owns the
// name.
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
    // Locations take effect at link time, so they are bound before glLinkProgram. Binding a name
    // the shader lacks does no harm: the plain program has no a_color.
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
        // glUniform1i acts on the program in use, hence the switch. The sampler stays on unit 0
        // for the program's life, which is the unit bindTexture() fills. The program is left in
        // use, so the cached one is stale until invalidateState().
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
    // Unregistered first, so no texture change can reach a renderer whose GL objects are gone.
    // Without a successful build there is nothing to delete, and perhaps no context to delete it
    // in.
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
    m_copyFails = false;
    // The old names belong to a context that is gone: forget them without deleting.
    m_textured = m_plain = m_color = m_vertexBuffer = m_indexBuffer = 0;
    for (KeptBackdrop& kept : m_kept) {
        kept = KeptBackdrop{};
    }
    m_open = Batch{};
    m_held.clear();
    m_heldQuads.clear();
    m_recordedBatches = 0;
    m_targets.clear();
    m_scissors.clear();
    m_scissorDepths.clear();
    m_damage.forget();
    m_deferring = false;
    m_clearPending = false;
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

    // The indices never change: quad q uses vertices 4q to 4q + 3, so q = 1 gives 4, 5, 6 and 6,
    // 5, 7. They are 16 bits wide, so kMaxQuadsPerBatch must not exceed 16384, whose last vertex
    // is 65535.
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
    // Reserves room for one full batch without filling it; submitBatch() overwrites it from the
    // start each time.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kMaxQuadsPerBatch * sizeof(Quad)), nullptr, GL_STREAM_DRAW);

    // Whatever framebuffer is bound now becomes the one frames are drawn to, and it need not be 0.
    // The caller must bind it before init() or reset().
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    m_baseFramebuffer = static_cast<GLuint>(framebuffer);
    invalidateState();
    // glGetError also reports an error recorded earlier and not yet read, so callers should come
    // here with none pending.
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
    m_scissorKnown = false;
    ++m_projectionGeneration;
    // Whatever the caller draws next comes after what is held, so that goes out first.
    if (m_open.count > 0 || !m_held.empty()) {
        flush();
    }
}

void Renderer::beginFrame(const Rect& viewportPixels, const Rect& space, const Color4F& clear)
{
    ++m_frameNumber;
    m_heldIsAll = false; // the clear is not held
    m_open = Batch{};
    m_held.clear();
    m_heldQuads.clear();
    m_recordedBatches = 0;
    m_frame = Figures{};
    m_targets.clear();
    m_scissors.clear();
    m_scissorDepths.clear();
    invalidateState();
    if (!m_ready) {
        return;
    }
    {
        SubmitTimer timer(m_submitMillis);
        // Other GL code may have changed the buffers and attributes since the last frame.
        glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        bindScissor(false, {});
        glEnable(GL_BLEND);
        m_targets.push_back(Target{m_baseFramebuffer, viewportPixels, space, Rect(), false});
        applyTarget(m_targets.back());
    }
    m_limited = false;
    m_clear = clear;
    m_clearPending = true;
    m_deferring = m_reuse != FrameReuse::None;
    if (m_deferring) {
        m_damage.begin(viewportPixels, space, clear);
        return;
    }
    startBaseDrawing(false, {});
}

void Renderer::endFrame()
{
    // A surface that keeps no frame is drawn whole each time: from the last frame's kept pixels,
    // where only a part of it moves. Not over a dialog's backdrop kept this frame: that one saves
    // the most, and a copy of the frame would be one more screen-sized picture beside it.
    const bool backdropKept = m_kept[0].shown == m_frameNumber || m_kept[1].shown == m_frameNumber;
    if (m_reuse != FrameReuse::Kept && !backdropKept && !m_targets.empty()) {
        keepHeld(m_kept[2], false, true);
    }
    if (m_reuse != FrameReuse::None && m_ready && !m_targets.empty()) {
        closeBatch();
        recordHeld();
        // Recorded even when the frame had to go out whole: the next one is compared with it.
        const FrameDamage::Result result = m_damage.finish();
        if (m_deferring) {
            endDeferredFrame(result);
        }
    }
    flush();
    m_limited = false;
    syncClip();
    m_last = m_frame;
    // A backdrop not shown this frame is gone: so is the picture kept of it.
    for (KeptBackdrop& kept : m_kept) {
        if (kept.shown != m_frameNumber) {
            kept = KeptBackdrop{};
        }
    }
}

void Renderer::syncClip()
{
    if (!m_ready || m_targets.empty()) {
        return;
    }
    FrameDamage::Box box;
    const bool on = currentClip(box);
    bindScissor(on, box);
}

void Renderer::endDeferredFrame(const FrameDamage::Result& result)
{
    m_deferring = false;
    if (result.box.empty()) {
        // The same quads as last time: what is on the surface already shows this frame.
        m_open = Batch{};
        m_held.clear();
        m_heldQuads.clear();
        m_recordedBatches = 0;
        return;
    }
    startBaseDrawing(m_reuse == FrameReuse::Kept && !result.whole, result.box);
}

void Renderer::startBaseDrawing(bool limited, const FrameDamage::Box& box)
{
    m_limited = limited;
    m_limit = box;
    m_frame.drew = true;
    m_frame.redrawn = limited ? box : FrameDamage::boxOf(m_targets.front().viewport);
    if (!m_clearPending) {
        return;
    }
    m_clearPending = false;
    SubmitTimer timer(m_submitMillis);
    // Unlimited, the clear reaches past the viewport to the whole framebuffer: it always goes out.
    bindScissor(limited, box);
    glClearColor(m_clear.r, m_clear.g, m_clear.b, m_clear.a);
    glClear(GL_COLOR_BUFFER_BIT);
}

void Renderer::setFrameReuse(FrameReuse reuse)
{
    if (reuse != m_reuse) {
        m_reuse = reuse;
        m_damage.forget();
    }
}

void Renderer::redrawWhole()
{
    m_damage.forget();
}

namespace {

// Corners in the renderer's order (lower left, lower right, upper left, upper right) on an
// axis-aligned rectangle.
bool isUpright(const Quad& quad)
{
    // The comparison is exact, so the slightest rotation fails it. A mirrored quad still passes,
    // since no order of left and right is asked for.
    const QuadVertex* c = quad.corners;
    return c[0].y == c[1].y && c[2].y == c[3].y && c[0].x == c[2].x && c[1].x == c[3].x;
}

// Upright, and its picture upright with it: texture coordinates follow the corners' rows and columns.
bool isUprightPicture(const Quad& quad)
{
    const QuadVertex* c = quad.corners;
    return isUpright(quad) && c[0].v == c[1].v && c[2].v == c[3].v && c[0].u == c[2].u && c[1].u == c[3].u;
}

bool isPlainWhite(const Quad& quad)
{
    for (const QuadVertex& corner : quad.corners) {
        // The AND of four bytes is 255 only if each of them is: 255 & 254 is already 254.
        if ((corner.r & corner.g & corner.b & corner.a) != 255) {
            return false;
        }
    }
    return true;
}

// Looking at the corners is enough, because alpha in between is interpolated from them.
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
    // With alpha 1, "over" gives source + target * (1 - 1), which is the source. Other blends are
    // left alone, as they may use the target even under an opaque source.
    if (opaqueSource && blend == BlendFunc::premultiplied() && coversFully(quad)) {
        return BlendFunc::disabled();
    }
    return blend;
}

} // namespace

void Renderer::drawQuad(const Quad& quad, Texture2D* texture, const BlendFunc& blend)
{
    // Without word about the part used, only a texture that is opaque as a whole counts as opaque.
    drawQuad(quad, texture, blend, texture != nullptr && texture->isOpaque());
}

void Renderer::drawQuad(const Quad& quad, Texture2D* texture, const BlendFunc& blend, bool opaquePart, Uniform uniform)
{
    GLuint name = texture != nullptr ? texture->getName() : 0;
    if (name == 0) {
        return;
    }
    addQuad(quad, isPlainWhite(quad) ? Program::Plain : Program::Textured, texture,
            effectiveBlend(quad, opaquePart, blend), uniform);
}

AffineTransform Renderer::onWholePixels(const AffineTransform& nodeToWorld) const
{
    if (m_targets.empty() || nodeToWorld.b != 0.0f || nodeToWorld.c != 0.0f) {
        return nodeToWorld;
    }
    const Target& target = m_targets.back();
    const float kx = target.viewport.size.width / target.space.size.width;
    const float ky = target.viewport.size.height / target.space.size.height;
    constexpr float kSlack = 1e-4f;
    if (std::fabs(std::fabs(nodeToWorld.a * kx) - 1.0f) > kSlack ||
        std::fabs(std::fabs(nodeToWorld.d * ky) - 1.0f) > kSlack) {
        return nodeToWorld;
    }
    // One shift for the whole node: its pieces keep meeting edge to edge.
    const float x = target.viewport.origin.x + (nodeToWorld.tx - target.space.origin.x) * kx;
    const float y = target.viewport.origin.y + (nodeToWorld.ty - target.space.origin.y) * ky;
    AffineTransform placed = nodeToWorld;
    placed.tx += (std::floor(x + 0.5f) - x) / kx;
    placed.ty += (std::floor(y + 0.5f) - y) / ky;
    return placed;
}

void Renderer::drawColorQuad(const Quad& quad, const BlendFunc& blend)
{
    // There is no texture to let anything through, so the alpha of the corners alone decides
    // whether blending is needed.
    addQuad(quad, Program::Color, nullptr, effectiveBlend(quad, true, blend));
}

void Renderer::addQuad(const Quad& quad, Program program, Texture2D* texture, const BlendFunc& blend, Uniform uniform)
{
    if (!m_ready || m_targets.empty()) {
        return;
    }
    if (m_targets.back().pushed) {
        noteDrawn(quad);
    }
    // A quad wholly off the target or outside its clipping draws no pixel: not even a draw call.
    if (missesEverything(quad)) {
        return;
    }
    const bool recorded = m_reuse != FrameReuse::None && onBase();
    if (hidesEverything(quad, blend)) {
        // Nothing held so far can show: this quad replaces every pixel of the target.
        m_open = Batch{};
        m_held.clear();
        m_heldQuads.clear();
        m_recordedBatches = 0;
        m_heldIsAll = true;
        if (recorded) {
            m_damage.dropAll();
        }
    }
    const bool linear = texture != nullptr && texture->isAntiAliased();
    const bool texelExact = linear && (uniform == Uniform::Everywhere || isTexelExact(quad, texture, uniform));
    const bool filtered = linear && !texelExact;
    const float scale = texture != nullptr && (m_sampling || (filtered && drawnUnderHalf(quad, *texture)))
                            ? drawnScale(quad, *texture)
                            : 1.0f;
    if (m_sampling && texture != nullptr) {
        m_sampling->note(*texture, pixelArea(quad), scale, filtered, pixelOffset(quad, *texture));
    }
    // An opaque part of a picture drawn unblended must sample only opaque texels: a smaller copy's
    // texels reach further, past the part's edge.
    const bool opaquePartOnly = filtered && blend == BlendFunc::disabled() && !texture->isOpaque();
    Texture2D* sampled = filtered && !opaquePartOnly ? textureAtScale(texture, scale) : texture;
    GLuint name = sampled != nullptr ? sampled->getName() : 0;
    if (name == 0 && sampled != texture) {
        sampled = texture; // the copy could not be uploaded: the picture itself still draws
        name = texture->getName();
    }
    FrameDamage::Look look;
    look.program = static_cast<uint8_t>(program);
    look.texture = sampled != nullptr ? sampled->getVersion() : 0;
    look.blend = blend;
    look.texelExact = texelExact;
    look.clipped = currentClip(look.scissor);
    const bool sameBatch = m_open.count > 0 && m_open.texture == name && m_open.look == look;
    if (!sameBatch || m_open.count >= kMaxQuadsPerBatch) {
        closeBatch();
        m_open.look = look;
        m_open.texture = name;
        m_open.keep = sampled;
        m_open.first = m_heldQuads.size();
    }
    m_heldQuads.push_back(quad);
    ++m_open.count;
    if (filtered) {
        m_frame.filteredPixels += pixelArea(quad);
    }
}

double Renderer::clippedArea(const Quad& quad, const FrameDamage::Box& scissor) const
{
    if (scissor.empty()) {
        return 0.0;
    }
    if (!isUpright(quad)) {
        return pixelArea(quad);
    }
    const Target& target = m_targets.back();
    const Rect& v = target.viewport;
    const Rect& s = target.space;
    const double kx = v.size.width / s.size.width;
    const double ky = v.size.height / s.size.height;
    const QuadVertex* c = quad.corners;
    const double x0 = v.origin.x + (std::min(c[0].x, c[1].x) - s.origin.x) * kx;
    const double x1 = v.origin.x + (std::max(c[0].x, c[1].x) - s.origin.x) * kx;
    const double y0 = v.origin.y + (std::min(c[0].y, c[2].y) - s.origin.y) * ky;
    const double y1 = v.origin.y + (std::max(c[0].y, c[2].y) - s.origin.y) * ky;
    const double w = std::min(x1, static_cast<double>(scissor.right)) - std::max(x0, static_cast<double>(scissor.left));
    const double h = std::min(y1, static_cast<double>(scissor.top)) - std::max(y0, static_cast<double>(scissor.bottom));
    return w > 0.0 && h > 0.0 ? w * h : 0.0;
}

Renderer::Sides Renderer::sidesOf(const Quad& quad, const Texture2D& texture) const
{
    const Target& target = m_targets.back();
    const float kx = target.viewport.size.width / target.space.size.width;
    const float ky = target.viewport.size.height / target.space.size.height;
    const auto w = static_cast<float>(texture.getPixelsWide());
    const auto h = static_cast<float>(texture.getPixelsHigh());
    const auto side = [&](const QuadVertex& a, const QuadVertex& b) {
        const float du = (b.u - a.u) * w;
        const float dv = (b.v - a.v) * h;
        const float dx = (b.x - a.x) * kx;
        const float dy = (b.y - a.y) * ky;
        return Side{dx * dx + dy * dy, du * du + dv * dv};
    };
    const QuadVertex* c = quad.corners;
    return {side(c[0], c[1]), side(c[0], c[2])};
}

bool Renderer::drawnUnderHalf(const Quad& quad, const Texture2D& texture) const
{
    // Squared lengths: no root on the path of every turned or scaled sprite.
    const Sides sides = sidesOf(quad, texture);
    const auto under = [](const Side& side) { return 4.0f * side.pixels2 < side.texels2; };
    return under(sides.first) || under(sides.second);
}

float Renderer::drawnScale(const Quad& quad, const Texture2D& texture) const
{
    // Along each of the quad's two sides: its length in pixels over its length in texels.
    const Sides sides = sidesOf(quad, texture);
    const auto along = [](const Side& side) {
        return side.texels2 > 0.0f ? std::sqrt(side.pixels2) / std::sqrt(side.texels2) : 1.0f;
    };
    return std::min(along(sides.first), along(sides.second));
}

Texture2D* Renderer::textureAtScale(Texture2D* texture, float scale) const
{
    // A quad squeezed to nothing draws no pixel: no copy is worth making for it. Exactly half
    // (up to rounding) still samples every texel.
    constexpr float kHalf = 0.5f - 1e-3f;
    if (scale >= kHalf || scale <= 0.0f || !texture->staysSmall(m_frameNumber, scale)) {
        return texture;
    }
    while (scale < kHalf) {
        Texture2D* half = texture->getHalfSize();
        if (half == nullptr) {
            break;
        }
        texture = half;
        scale *= 2.0f;
    }
    return texture;
}

void Renderer::setSamplingReport(bool on)
{
    if (!on) {
        m_sampling.reset();
        return;
    }
    if (!m_sampling) {
        m_sampling = std::make_unique<SamplingReport>();
    }
}

std::vector<SamplingReport::Row> Renderer::takeSamplingReport()
{
    return m_sampling ? m_sampling->take() : std::vector<SamplingReport::Row>{};
}

double Renderer::pixelArea(const Quad& quad) const
{
    // Two triangles (0, 1, 2) and (2, 1, 3), as the quad is drawn.
    const Target& target = m_targets.back();
    // Pixels per square unit of the layout space. A 200 x 100 viewport over a 100 x 50 space gives
    // 2 * 2 = 4, so a 10 x 10 quad counts (100 + 100) * 0.5 * 4 = 400 pixels. Parts outside the
    // target or the scissor are counted too.
    const double k = static_cast<double>(target.viewport.size.width / target.space.size.width) *
                     static_cast<double>(target.viewport.size.height / target.space.size.height);
    const QuadVertex* c = quad.corners;
    const auto twice = [](const QuadVertex& a, const QuadVertex& b, const QuadVertex& d) {
        return std::fabs(static_cast<double>((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)));
    };
    return (twice(c[0], c[1], c[2]) + twice(c[2], c[1], c[3])) * 0.5 * k;
}

float Renderer::pixelOffset(const Quad& quad, const Texture2D& texture, bool freeX, bool freeY) const
{
    if (!isUprightPicture(quad)) {
        return -1.0f;
    }
    const QuadVertex* c = quad.corners;
    const Target& target = m_targets.back();
    const float kx = target.viewport.size.width / target.space.size.width;
    const float ky = target.viewport.size.height / target.space.size.height;
    const auto w = static_cast<float>(texture.getPixelsWide());
    const auto h = static_cast<float>(texture.getPixelsHigh());
    const float pixelsWide = (c[1].x - c[0].x) * kx;
    const float pixelsHigh = (c[2].y - c[0].y) * ky;
    const float texelsWide = (c[1].u - c[0].u) * w;
    const float texelsHigh = (c[0].v - c[2].v) * h; // v falls as y rises
    constexpr float kSlack = 1e-3f;
    if ((!freeX && std::fabs(std::fabs(pixelsWide) - std::fabs(texelsWide)) >= kSlack) ||
        (!freeY && std::fabs(std::fabs(pixelsHigh) - std::fabs(texelsHigh)) >= kSlack)) {
        return -1.0f;
    }
    // Where the picture's texel grid starts in pixels: a mirrored side counts texels the other way.
    // A piece of a picture (a nine-slice's middle) may begin between pixels and still put every
    // texel centre on a pixel centre.
    const float x0 = target.viewport.origin.x + (c[0].x - target.space.origin.x) * kx;
    const float y0 = target.viewport.origin.y + (c[0].y - target.space.origin.y) * ky;
    const float gridX = (pixelsWide * texelsWide >= 0.0f) ? x0 - c[0].u * w : x0 + c[0].u * w;
    const float gridY = (pixelsHigh * texelsHigh >= 0.0f) ? y0 - (1.0f - c[0].v) * h : y0 + (1.0f - c[0].v) * h;
    return std::max(freeX ? 0.0f : std::fabs(gridX - std::round(gridX)),
                    freeY ? 0.0f : std::fabs(gridY - std::round(gridY)));
}

bool Renderer::isTexelExact(const Quad& quad, const Texture2D* texture, Uniform uniform) const
{
    // Sampled at texel centres, linear filtering gives exactly the texel: the cheaper nearest
    // lookup then shows the same pixels.
    if (texture == nullptr || !texture->isAntiAliased()) {
        return false;
    }
    constexpr float kSlack = 1e-3f;
    const float offset = pixelOffset(quad, *texture, uniform == Uniform::AlongX, uniform == Uniform::AlongY);
    return offset >= 0.0f && offset < kSlack;
}

bool Renderer::hidesEverything(const Quad& quad, const BlendFunc& blend) const
{
    return blend == BlendFunc::disabled() && !isClipped() && coversTarget(quad);
}

bool Renderer::coversTarget(const Quad& quad) const
{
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

bool Renderer::missesEverything(const Quad& quad) const
{
    const Target& target = m_targets.back();
    FrameDamage::Box box;
    if (!currentClip(box)) {
        box = FrameDamage::boxOf(target.viewport);
    }
    // Pixels count whose centres the quad takes: none lies on the far side of an edge it stops at.
    const Rect bounds = FrameDamage::boundsOf(quad, target.viewport, target.space);
    return box.empty() || bounds.getMaxX() <= static_cast<float>(box.left) ||
           bounds.getMinX() >= static_cast<float>(box.right) || bounds.getMaxY() <= static_cast<float>(box.bottom) ||
           bounds.getMinY() >= static_cast<float>(box.top);
}

bool Renderer::isClipped() const
{
    const size_t base = m_scissorDepths.empty() ? 0 : m_scissorDepths.back();
    return m_scissors.size() > base;
}

void Renderer::bindProgram(Program program)
{
    struct Bound {
        GLuint name;
        GLint projection;
        unsigned int* seen;
    };
    // Picks the program's name, its projection uniform and the generation it last saw. The pointer
    // lets the shared code below update the right counter.
    const Bound bound = program == Program::Textured
                            ? Bound{m_textured, m_texturedProjection, &m_texturedProjectionSeen}
                        : program == Program::Plain ? Bound{m_plain, m_plainProjection, &m_plainProjectionSeen}
                                                    : Bound{m_color, m_colorProjection, &m_colorProjectionSeen};
    if (program != m_boundProgram) {
        glUseProgram(bound.name);
        m_boundProgram = program;
    }
    // Each program keeps its own projection; set it again only after the target changed.
    if (*bound.seen == m_projectionGeneration) {
        return;
    }
    const Rect& s = m_targets.back().space;
    // Maps the space to GL's -1 to 1. With origin 100 and width 800, sx is 0.0025 and the offset
    // -1.25, so x = 100 gives -1 and x = 900 gives 1. The space must not have a zero width or
    // height.
    float sx = 2.0f / s.size.width;
    float sy = 2.0f / s.size.height;
    glUniform4f(bound.projection, sx, sy, -1.0f - s.origin.x * sx, -1.0f - s.origin.y * sy);
    *bound.seen = m_projectionGeneration;
}

void Renderer::bindBlend(const BlendFunc& blend)
{
    // The remembered blend counts only while m_blendKnown is set; other code that touches GL_BLEND
    // clears that flag.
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
        // The alpha factors zero and one leave the target's alpha as it was, while colour is mixed
        // as usual.
        glBlendFuncSeparate(blend.src, blend.dst, GL_ZERO, GL_ONE);
    } else {
        glBlendFunc(blend.src, blend.dst);
    }
    m_boundBlend = blend;
    m_blendKnown = true;
}

void Renderer::bindTexture(GLuint name)
{
    // A cached 0 means that the binding is unknown. It cannot match by mistake, because drawQuad()
    // turns away textures named 0.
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
    if (m_deferring && onBase() && !m_held.empty()) {
        // Something needs the frame out before its end: it cannot wait to be compared.
        m_deferring = false;
        startBaseDrawing(false, {});
    }
    // Held for the base framebuffer's comparison, or another target's batches: those go now.
    if (!m_deferring || !onBase()) {
        submitHeld();
    }
    // GL code outside the renderer (a render texture's clear) comes next: it clips as we do.
    if (!m_limited) {
        syncClip();
    }
}

void Renderer::closeBatch()
{
    if (m_open.count > 0) {
        m_held.push_back(std::move(m_open));
    }
    // The moved-from batch is replaced by a fresh one, so its count is 0 and the next quad starts
    // a new batch.
    m_open = Batch{};
}

void Renderer::submitHeld()
{
    if (!m_ready || m_targets.empty()) {
        m_held.clear();
        m_heldQuads.clear();
        m_recordedBatches = 0;
        return;
    }
    recordHeld();
    SubmitTimer timer(m_submitMillis);
    // Whatever comes next is drawn over pixels that are no longer held.
    m_heldIsAll = m_heldIsAll && m_held.empty();
    for (const Batch& batch : m_held) {
        submitBatch(batch);
    }
    m_held.clear();
    m_heldQuads.clear();
    m_recordedBatches = 0;
}

void Renderer::recordHeld()
{
    // What a backdrop's cover or its kept picture replaced is never told: the record holds what the
    // frame draws.
    if (m_reuse == FrameReuse::None || !onBase()) {
        m_recordedBatches = m_held.size();
        return;
    }
    for (; m_recordedBatches < m_held.size(); ++m_recordedBatches) {
        const Batch& batch = m_held[m_recordedBatches];
        for (size_t i = batch.first; i < batch.first + batch.count; ++i) {
            m_damage.add(m_heldQuads[i], batch.look);
        }
    }
}

void Renderer::submitBatch(const Batch& batch)
{
    bool clipped = batch.look.clipped;
    FrameDamage::Box box = batch.look.scissor;
    if (m_limited && onBase()) {
        box = clipped ? box.intersect(m_limit) : m_limit;
        clipped = true;
        if (box.empty()) {
            return; // wholly outside what this frame draws again
        }
    }
    bindScissor(clipped, box);
    bindProgram(batch.program());
    bindBlend(batch.look.blend);
    const bool textured = batch.program() != Program::Color;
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
    if (batch.look.texelExact) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.count * 6), GL_UNSIGNED_SHORT, nullptr);
    if (batch.look.texelExact) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    const auto quads = static_cast<unsigned int>(batch.count);
    double pixels = 0.0;
    for (size_t i = batch.first; i < batch.first + batch.count; ++i) {
        pixels += batch.look.clipped ? clippedArea(m_heldQuads[i], batch.look.scissor) : pixelArea(m_heldQuads[i]);
    }
    (batch.look.blend == BlendFunc::disabled() ? m_frame.unblendedPixels : m_frame.blendedPixels) += pixels;
    ++m_frame.drawCalls;
    m_frame.quads += quads;
    m_frame.unblendedQuads += batch.look.blend == BlendFunc::disabled() ? quads : 0;
    m_frame.texelExactQuads += batch.look.texelExact ? quads : 0;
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
    const bool upright = isUprightPicture(quad);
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

void Renderer::coverAhead(const Rect& rect)
{
    // Under clipping the cover shows only in part.
    if (!m_ready || m_targets.empty() || rect.size.width <= 0.0f || rect.size.height <= 0.0f || isClipped()) {
        return;
    }
    closeBatch();
    // Batches told to the frame's record already are drawn as they were told.
    if (m_recordedBatches > 0) {
        return;
    }
    m_scratchBatches.clear();
    m_scratchQuads.clear();
    for (Batch& batch : m_held) {
        // Only pieces that sample one texel a pixel and replace what is below look the same cut up.
        const bool cuttable = batch.look.texelExact && batch.look.blend == BlendFunc::disabled();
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

namespace {

bool isBlack(const Quad& quad)
{
    return std::all_of(std::begin(quad.corners), std::end(quad.corners),
                       [&quad](const QuadVertex& c) { return (c.r | c.g | c.b) == 0 && c.a == quad.corners[0].a; });
}

} // namespace

bool Renderer::darkenHeld(const Quad& layer, const BlendFunc& blend)
{
    // What is held must be all that shows (so no clear or sent pixel needs the layer) and be drawn as
    // held: batches told to the frame's record already are drawn as they were told. An opaque layer
    // is cheaper as it is: it replaces everything.
    const uint8_t opacity = layer.corners[0].a;
    if (!m_ready || m_targets.empty() || !m_heldIsAll || isClipped() || blend != BlendFunc::premultiplied() ||
        opacity == 0 || opacity == 255 || !isBlack(layer) || !coversTarget(layer)) {
        return false;
    }
    closeBatch();
    if (m_recordedBatches > 0 || m_held.empty()) {
        return false;
    }
    // Only a pixel that one opaque quad gives comes out darkened as the layer would leave it, to the
    // bit: over blended pixels the rounding would come in another order. A patch over kept pixels
    // keeps the layer, clipped to it.
    const auto replaces = [](const Batch& b) { return b.patch || b.look.blend == BlendFunc::disabled(); };
    const auto patchFirst = [](const Batch& a, const Batch& b) { return a.patch && !b.patch; };
    if (!std::all_of(m_held.begin(), m_held.end(), replaces) ||
        std::adjacent_find(m_held.begin(), m_held.end(), patchFirst) != m_held.end()) {
        return false; // what follows a patch would be dimmed twice where it lies over the patch
    }
    const unsigned keep = 255u - opacity;
    const auto scaled = [keep](uint8_t c) { return static_cast<uint8_t>((c * keep + 127u) / 255u); };
    const Target& target = m_targets.back();
    // Where the patch still draws: a cover ahead may have taken most of it.
    FrameDamage::Box patched;
    for (Batch& batch : m_held) {
        if (batch.patch) {
            for (size_t i = batch.first; i < batch.first + batch.count; ++i) {
                const FrameDamage::Box reach = FrameDamage::reachOf(m_heldQuads[i], target.viewport, target.space);
                patched = patched.unite(reach.intersect(batch.look.scissor));
            }
            continue;
        }
        // Plain white quads are white no longer: they need the colour multiplied in.
        if (batch.program() == Program::Plain) {
            batch.look.program = static_cast<uint8_t>(Program::Textured);
        }
        for (size_t i = batch.first; i < batch.first + batch.count; ++i) {
            for (QuadVertex& corner : m_heldQuads[i].corners) {
                corner.r = scaled(corner.r);
                corner.g = scaled(corner.g);
                corner.b = scaled(corner.b);
            }
        }
    }
    if (!patched.empty()) {
        Batch dim;
        dim.look.program = static_cast<uint8_t>(Program::Color);
        dim.look.blend = blend;
        dim.look.clipped = true;
        dim.look.scissor = patched;
        dim.patch = true;
        dim.first = m_heldQuads.size();
        dim.count = 1;
        m_heldQuads.push_back(layer);
        m_held.push_back(std::move(dim));
    }
    return true;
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

// ---- backdrops kept from frame to frame ----

void Renderer::KeptBackdrop::forget()
{
    copied.forget();
    previous.forget();
    ready = false;
}

void Renderer::keepBackdrop(Backdrop stage, bool blackDim)
{
    keepHeld(m_kept[stage == Backdrop::Below ? 0 : 1], blackDim, false);
}

void Renderer::keepHeld(KeptBackdrop& kept, bool blackDim, bool wholeFrame)
{
    if (!m_ready || m_copyFails || !onBase() || !m_heldIsAll || isClipped()) {
        return;
    }
    closeBatch();
    kept.shown = m_frameNumber;
    const Target& target = m_targets.back();
    for (FrameDamage* record : {&kept.copied, &kept.previous}) {
        record->begin(target.viewport, target.space, Color4F{});
        for (const Batch& batch : m_held) {
            for (size_t i = batch.first; i < batch.first + batch.count; ++i) {
                record->add(m_heldQuads[i], batch.look);
            }
        }
    }
    // Texture versions tell a picture changed or a render target drawn into (a kept picture copied
    // again too).
    const FrameDamage::Result sinceCopy = kept.copied.compare();
    const FrameDamage::Result sinceLast = kept.previous.finish();
    const auto alike = [](const FrameDamage::Result& r) { return !r.whole && r.box.empty(); };
    // Whether the kept pixels with what differs drawn over them cost less than drawing all anew, by
    // enough to pay for a copy soon. A black dim to come is blended over all of a backdrop drawn
    // anew, over a kept one only where it is patched.
    const FrameDamage::Box all = FrameDamage::boxOf(target.viewport);
    const auto screen = static_cast<double>(all.area());
    const double dim = blackDim ? kBlendedCost : 0.0;
    const double allCost = heldCost(all);
    const auto patchPays = [&](const FrameDamage::Result& r) {
        const auto part = static_cast<double>(r.box.area());
        return !r.whole && screen + heldCost(r.box) + dim * part < allCost + dim * screen - 0.2 * screen;
    };
    // A whole frame no dearer than its copy is not worth one.
    const bool worthKeeping = !wholeFrame || allCost >= 1.2 * screen;
    if (m_held.empty() || !worthKeeping) {
        kept.copied.finish();
        kept.ready = false;
        return;
    }
    if (kept.ready && alike(sinceCopy)) {
        showKept(kept);
        return;
    }
    // Still since the frame before (the second frame alike), or just a little moved, with nothing
    // kept: draw this frame whole once more and keep its pixels; the frames that follow go on over
    // them, and draw anew only what moved since. A whole frame is drawn by then.
    if (alike(sinceLast) || (!kept.ready && patchPays(sinceLast))) {
        kept.copied.finish();
        takeCopy(kept, !wholeFrame);
        return;
    }
    // Only a part moves (a button that pulses): the kept pixels stay, with that part drawn anew.
    if (kept.ready && patchPays(sinceCopy)) {
        showPatched(kept, sinceCopy.box);
        return;
    }
    // Too much moved: what is held now is what a copy would be compared with.
    kept.copied.finish();
    kept.ready = false;
}

double Renderer::heldCost(const FrameDamage::Box& within) const
{
    double cost = 0.0;
    for (const Batch& batch : m_held) {
        const FrameDamage::Box scissor = batch.look.clipped ? batch.look.scissor.intersect(within) : within;
        const double weight = batch.look.blend == BlendFunc::disabled() ? 1.0 : kBlendedCost;
        for (size_t i = batch.first; i < batch.first + batch.count; ++i) {
            cost += weight * clippedArea(m_heldQuads[i], scissor);
        }
    }
    return cost;
}

void Renderer::takeCopy(KeptBackdrop& kept, bool show)
{
    flush();
    // A picture no stage shows is given up first: one screen-sized copy at a time is enough.
    for (KeptBackdrop& other : m_kept) {
        if (&other != &kept && !other.ready) {
            other.picture = nullptr;
        }
    }
    kept.ready = copyTarget(kept);
    if (!kept.ready && !m_copyFails) {
        // Each try would send the frame out early for nothing: backdrops are drawn anew from now on.
        log("Renderer: the target's pixels cannot be copied here; nothing is kept from frame to frame");
        m_copyFails = true;
    }
    if (kept.ready && show) {
        showKept(kept);
    }
}

void Renderer::showPatched(const KeptBackdrop& kept, const FrameDamage::Box& box)
{
    // Every held quad that reaches into the box, clipped to it: the lowest of them is opaque over all
    // the target, so inside the box the pixels come out as drawn whole, and outside it the kept
    // ones are what the same quads gave.
    const Target& target = m_targets.back();
    m_scratchBatches.clear();
    m_scratchQuads.clear();
    for (const Batch& batch : m_held) {
        const FrameDamage::Box scissor = batch.look.clipped ? batch.look.scissor.intersect(box) : box;
        if (scissor.empty()) {
            continue;
        }
        const size_t first = m_scratchQuads.size();
        for (size_t i = batch.first; i < batch.first + batch.count; ++i) {
            if (!FrameDamage::reachOf(m_heldQuads[i], target.viewport, target.space).intersect(scissor).empty()) {
                m_scratchQuads.push_back(m_heldQuads[i]);
            }
        }
        if (m_scratchQuads.size() == first) {
            continue;
        }
        Batch part = batch;
        part.look.clipped = true;
        part.look.scissor = scissor;
        part.patch = true;
        part.first = first;
        part.count = m_scratchQuads.size() - first;
        m_scratchBatches.push_back(std::move(part));
    }
    showKept(kept);
    closeBatch();
    const size_t offset = m_heldQuads.size();
    m_heldQuads.insert(m_heldQuads.end(), m_scratchQuads.begin(), m_scratchQuads.end());
    for (Batch& batch : m_scratchBatches) {
        batch.first += offset;
        m_held.push_back(std::move(batch));
    }
    m_scratchBatches.clear();
}

bool Renderer::copyTarget(KeptBackdrop& kept)
{
    const Target& target = m_targets.back();
    const int x = static_cast<int>(std::lround(target.viewport.origin.x));
    const int y = static_cast<int>(std::lround(target.viewport.origin.y));
    const int w = static_cast<int>(std::lround(target.viewport.size.width));
    const int h = static_cast<int>(std::lround(target.viewport.size.height));
    if (!kept.picture || kept.picture->getPixelsWide() != w || kept.picture->getPixelsHigh() != h) {
        // Without alpha: a surface may have none to copy (a browser's opaque canvas).
        kept.picture = Texture2D::createRenderTarget(w, h, true);
    }
    const GLuint name = kept.picture ? kept.picture->getName() : 0;
    if (name == 0) {
        return false;
    }
    SubmitTimer timer(m_submitMillis);
    bindTexture(name);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, w, h);
    // New pixels, a new version: a frame that shows them is not the one before.
    kept.picture->markDrawn(Rect(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)));
    return glGetError() == GL_NO_ERROR;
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
    // Opaque over everything: what is held goes, as for any such quad; one texel a pixel, so it
    // samples the picture itself, never a smaller copy.
    addQuad(quad, Program::Plain, kept.picture.get(), BlendFunc::disabled(), Uniform::No);
}

// ---- targets and clipping ----

void Renderer::applyTarget(const Target& target)
{
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(static_cast<GLint>(std::lround(target.viewport.origin.x)),
               static_cast<GLint>(std::lround(target.viewport.origin.y)),
               static_cast<GLsizei>(std::lround(target.viewport.size.width)),
               static_cast<GLsizei>(std::lround(target.viewport.size.height)));
    // The projection depends on the target's space, so every program has to set it again when next
    // used.
    ++m_projectionGeneration;
}

void Renderer::pushRenderTarget(GLuint framebuffer, const Rect& viewportPixels, const Rect& space)
{
    flush();
    // Render textures may draw outside a frame, before the first one set GL up.
    glEnable(GL_BLEND);
    m_blendKnown = false;
    // Scissors belong to the target they were made in; the new target starts unclipped.
    m_scissorDepths.push_back(m_scissors.size());
    m_targets.push_back(Target{framebuffer, viewportPixels, space, Rect(), true});
    applyTarget(m_targets.back());
    bindScissor(false, {});
}

void Renderer::noteDrawn(const Quad& quad)
{
    // Takes the box around all four corners, so rotated quads are covered too. It is not clipped
    // and may reach past the target or the scissor.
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
    // An empty area is replaced, not joined, so that its position has no say in the result.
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
        bindScissor(false, {});
        return drawn;
    }
    applyTarget(m_targets.back());
    syncClip();
    return drawn;
}

Rect Renderer::toPixels(const Rect& rect) const
{
    // Needs a target on the stack. With a viewport at 10, 200 pixels wide, over a space at 0, 100
    // units wide, a rect at x = 5 and 20 wide becomes x = 20 and 40 wide.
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
    // Held batches keep the clipping they were drawn with; the next ones start a batch of their own.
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

bool Renderer::currentClip(FrameDamage::Box& box) const
{
    const size_t base = m_scissorDepths.empty() ? 0 : m_scissorDepths.back();
    if (m_scissors.size() <= base) {
        box = {};
        return false;
    }
    const Rect& r = m_scissors.back();
    const auto edge = [](float value) { return static_cast<int>(std::floor(value + 0.5f)); };
    box = {edge(r.getMinX()), edge(r.getMinY()), edge(r.getMaxX()), edge(r.getMaxY())};
    return true;
}

void Renderer::bindScissor(bool on, const FrameDamage::Box& box)
{
    if (m_scissorKnown && on == m_boundScissorOn && (!on || box == m_boundScissor)) {
        return;
    }
    if (on) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(box.left, box.bottom, std::max(0, box.right - box.left), std::max(0, box.top - box.bottom));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    m_boundScissorOn = on;
    m_boundScissor = box;
    m_scissorKnown = true;
}

// ---- read-back ----

std::vector<uint8_t> Renderer::readPixels(int x, int y, int width, int height)
{
    // Held quads must reach the framebuffer before it is read. The read is from the one bound at
    // the time, with x and y in pixels from its lower left corner.
    flush();
    if (width <= 0 || height <= 0) {
        return {};
    }
    std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * height * 4);
    // Rows must be packed tightly to fit the buffer. An alignment of 8 set elsewhere would pad
    // rows of odd width, such as 3 pixels or 12 bytes, to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(bottomUp.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int r = 0; r < height; ++r) {
        // GL returns the bottom row first, so the rows are turned over: with height 3, row 0 of
        // the result comes from row 2.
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
    // Rounding down picks the pixel the point lies in: at 2 pixels per unit with origins at 0, 5.3
    // becomes 10.6 and reads pixel 10. A 1 x 1 read yields four bytes, so the indices below exist.
    Rect pixel = toPixels(Rect(point, Size(0.0f, 0.0f)));
    std::vector<uint8_t> rgba =
        readPixels(static_cast<int>(std::floor(pixel.origin.x)), static_cast<int>(std::floor(pixel.origin.y)), 1, 1);
    return Color4B{rgba[0], rgba[1], rgba[2], rgba[3]};
}

} // namespace engine
