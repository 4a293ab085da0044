/*
 * Draws nodes into a texture through a framebuffer of its own and shows that texture with a
 * vertically flipped sprite. A pass runs from begin, which pushes the framebuffer on the
 * renderer's target stack, to end, which pops it; clear, drawNode and readRows join an open pass
 * or open and close one themselves. ensureFramebuffer stands before passes and showing, and
 * rebuilds the framebuffer when the renderer's context generation has moved on. Around a stay in
 * the background, the pixels are read into the texture object, uploaded again if the context was
 * lost, then dropped.
 */
#include "engine/scene/RenderTexture.h"

#include <algorithm>
#include <cmath>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/PlatformEvents.h"
#include "engine/render/GLContext.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

// Gives nullptr when no GL context is current, so callers test this one result before issuing GL
// calls.
Renderer* currentRenderer()
{
    if (!GLContext::isCurrent()) {
        return nullptr;
    }
    return Director::getInstance()->getRenderer();
}

} // namespace

RenderTexture* RenderTexture::create(int width, int height)
{
    return createAutoreleased<RenderTexture>(width, height);
}

bool RenderTexture::init(int width, int height)
{
    if (width <= 0 || height <= 0) {
        log("RenderTexture: bad size %d x %d", width, height);
        return false;
    }
    if (currentRenderer() == nullptr) {
        log("RenderTexture: no drawing context for a %d x %d texture", width, height);
        return false;
    }
    m_points = Size(static_cast<float>(width), static_cast<float>(height));
    // The lower bound keeps 1.0f / m_scale below finite.
    m_scale = std::max(Director::getInstance()->getContentScale(), 1e-3f);
    // A small size may round to 0 pixels, as 1 point at a scale of 0.3 does; at least one pixel is
    // kept.
    m_width = std::max(1, static_cast<int>(std::lround(width * m_scale)));
    m_height = std::max(1, static_cast<int>(std::lround(height * m_scale)));
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (m_width > largest || m_height > largest) {
        log("RenderTexture: %d x %d pixels are more than this GPU's %d", m_width, m_height, largest);
        return false;
    }
    m_texture = Texture2D::createRenderTarget(m_width, m_height);
    if (!m_texture) {
        return false;
    }
    m_texture->setAliasTexParameters();
    if (!ensureFramebuffer()) {
        return false;
    }
    m_sprite = Sprite::createWithTexture(m_texture.get());
    // GL keeps the bottom row first; the sprite turns it the right way up.
    m_sprite->setFlippedY(true);
    m_sprite->setScale(1.0f / m_scale);
    m_sprite->setPosition(Vec2(width * 0.5f, height * 0.5f));
    setContentSize(m_points);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    observeBackground();
    return true;
}

RenderTexture::~RenderTexture()
{
    // The observers registered by observeBackground capture this, so they must go before the
    // object does.
    NotificationCenter::getInstance()->removeAllObservers(this);
    if (m_drawing) {
        // An open pass is closed before the framebuffer is deleted, so the renderer's target stack
        // does not keep a deleted name.
        end();
    }
    deleteFramebuffer();
}

void RenderTexture::deleteFramebuffer()
{
    // A name from a lost context may belong to someone else's framebuffer now: only delete ours.
    if (m_framebuffer != 0 && m_generation == Renderer::getContextGeneration() && GLContext::isCurrent()) {
        glDeleteFramebuffers(1, &m_framebuffer);
    }
    m_framebuffer = 0;
}

bool RenderTexture::ensureFramebuffer()
{
    // A matching generation means the framebuffer still belongs to the living context; this is the
    // usual, cheap way out.
    if (m_framebuffer != 0 && m_generation == Renderer::getContextGeneration()) {
        return true;
    }
    if (currentRenderer() == nullptr) {
        return false;
    }
    m_framebuffer = 0; // from a context that is gone
    return buildFramebuffer();
}

bool RenderTexture::buildFramebuffer()
{
    Renderer* renderer = currentRenderer();
    // Asked before getName, which uses the kept pixels; the answer decides whether the new target
    // is cleared at the end.
    const bool restoring = m_texture->hasKeptPixels();
    GLuint name = m_texture->getName(); // uploads the kept pixels, or empty storage
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // The previous binding is put back because this can run while another target is bound; the
    // renderer's cached state is then invalidated, since these GL calls went past it.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    renderer->invalidateState();
    // Set before the failure branch, because deleteFramebuffer deletes a name only when its
    // generation is the current one.
    m_generation = Renderer::getContextGeneration();
    if (name == 0 || status != GL_FRAMEBUFFER_COMPLETE) {
        // Tried again at every draw; said once.
        if (!m_failureLogged) {
            log("RenderTexture: framebuffer of %d x %d is not complete (0x%x)", m_width, m_height, status);
        }
        m_failureLogged = true;
        deleteFramebuffer();
        return false;
    }
    m_failureLogged = false;
    if (!restoring) {
        // This clear opens its own pass through begin and ensureFramebuffer. It does not recurse
        // into building, as the name and generation are already set.
        clear(0.0f, 0.0f, 0.0f, 0.0f);
    }
    return true;
}

// ---- passes ----

void RenderTexture::begin()
{
    if (m_drawing) {
        log("RenderTexture::begin: already drawing");
        return;
    }
    if (!ensureFramebuffer()) {
        return;
    }
    // Anything drawn from now on makes pixels kept for a context loss out of date.
    m_texture->dropKeptPixels();
    Rect pixels(0.0f, 0.0f, static_cast<float>(m_width), static_cast<float>(m_height));
    currentRenderer()->pushRenderTarget(m_framebuffer, pixels, Rect(Vec2::zero(), m_points));
    m_drawing = true;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a)
{
    begin();
    clear(r, g, b, a);
}

void RenderTexture::end()
{
    if (!m_drawing) {
        log("RenderTexture::end without begin");
        return;
    }
    // Reset even when no renderer is left, so that a context lost during a pass does not leave the
    // object stuck in drawing.
    m_drawing = false;
    if (Renderer* renderer = currentRenderer()) {
        m_texture->markDrawn(renderer->popRenderTarget());
    }
}

void RenderTexture::clear(float r, float g, float b, float a)
{
    const bool ownPass = !m_drawing;
    if (ownPass) {
        begin();
    }
    Renderer* renderer = currentRenderer();
    // begin may have failed, so the flag is tested again and not assumed.
    if (!m_drawing || renderer == nullptr) {
        return;
    }
    // Queued drawing must reach the target before the clear; flushed later, it would appear on top
    // of the cleared colour.
    renderer->flush();
    a = std::clamp(a, 0.0f, 1.0f);
    // The texture holds premultiplied colour, as every picture the renderer draws.
    glClearColor(std::clamp(r, 0.0f, 1.0f) * a, std::clamp(g, 0.0f, 1.0f) * a, std::clamp(b, 0.0f, 1.0f) * a, a);
    glClear(GL_COLOR_BUFFER_BIT);
    m_texture->markCleared(a == 0.0f);
    if (ownPass) {
        end();
    }
}

void RenderTexture::drawNode(Node* node)
{
    if (node == nullptr) {
        return;
    }
    const bool ownPass = !m_drawing;
    if (ownPass) {
        begin();
    }
    Renderer* renderer = currentRenderer();
    if (m_drawing && renderer != nullptr) {
        // Identity, full opacity and white mean that nothing is inherited from the node's parents;
        // its own position counts from the texture's lower-left corner.
        node->visit(renderer, AffineTransform::identity(), 255, Color3B::white());
    }
    if (ownPass) {
        end();
    }
}

// ---- showing ----

void RenderTexture::draw(Renderer* renderer, const AffineTransform& nodeToWorld)
{
    // Nothing is shown during a pass, since GL leaves sampling a texture undefined while it is
    // being rendered to.
    if (renderer == nullptr || !m_sprite || m_drawing || !ensureFramebuffer()) {
        return;
    }
    m_sprite->visit(renderer, nodeToWorld, m_drawOpacity, m_drawColor);
}

void RenderTexture::setAntiAliasTexParameters()
{
    m_texture->setAntiAliasTexParameters();
    // Texture parameters are set with the texture bound, so the renderer's idea of the bound state
    // may no longer hold.
    if (Renderer* renderer = currentRenderer()) {
        renderer->invalidateState();
    }
}

void RenderTexture::setAliasTexParameters()
{
    m_texture->setAliasTexParameters();
    if (Renderer* renderer = currentRenderer()) {
        renderer->invalidateState();
    }
}

// ---- reading ----

std::vector<uint8_t> RenderTexture::readRows()
{
    const bool ownPass = !m_drawing;
    if (ownPass) {
        begin();
    }
    Renderer* renderer = currentRenderer();
    if (!m_drawing || renderer == nullptr) {
        return {};
    }
    // Batched drawing has to be executed first, or it would be missing from the pixels read.
    renderer->flush();
    std::vector<uint8_t> rows(static_cast<size_t>(m_width) * m_height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    if (ownPass) {
        end();
    }
    return rows;
}

Image* RenderTexture::makeImage()
{
    std::vector<uint8_t> rows = readRows();
    if (rows.empty()) {
        log("RenderTexture::makeImage: the pixels cannot be read");
        return nullptr;
    }
    const size_t stride = static_cast<size_t>(m_width) * 4;
    std::vector<uint8_t> rgba(rows.size());
    for (int y = 0; y < m_height; ++y) {
        // Rows are taken from the last to the first, as GL delivers the bottom one first: with a
        // height of 4, output row 0 comes from row 3.
        const uint8_t* from = rows.data() + static_cast<size_t>(m_height - 1 - y) * stride;
        uint8_t* to = rgba.data() + static_cast<size_t>(y) * stride;
        for (size_t i = 0; i < stride; i += 4) {
            unsigned a = from[i + 3];
            for (size_t c = 0; c < 3; ++c) {
                // Undoes the premultiplication, with a / 2 added to round to nearest: colour 64 at
                // alpha 128 gives (16320 + 64) / 128 = 128. A colour above its alpha would pass
                // 255 and is capped; alpha 0 has no colour to recover and gives black.
                to[i + c] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (from[i + c] * 255u + a / 2) / a));
            }
            to[i + 3] = static_cast<uint8_t>(a);
        }
    }
    return Image::create(m_width, m_height, std::move(rgba));
}

bool RenderTexture::saveToFile(const std::string& fileName)
{
    if (fileName.empty()) {
        log("RenderTexture::saveToFile: no file name");
        return false;
    }
    Image* image = makeImage();
    if (image == nullptr) {
        return false;
    }
    // A leading slash marks an absolute path. The empty name was turned away above, which front()
    // relies on.
    std::string path = fileName.front() == '/' ? fileName : FileUtils::getInstance()->getWritablePath() + fileName;
    return image->saveToFile(path);
}

// ---- background ----

void RenderTexture::setKeepsPixelsAcrossBackground(bool keep)
{
    m_keepPixels = keep;
    if (keep) {
        observeBackground();
        return;
    }
    NotificationCenter::getInstance()->removeObserver(this, kEventComeToBackground);
    NotificationCenter::getInstance()->removeObserver(this, kEventComeToForeground);
    m_texture->dropKeptPixels();
}

void RenderTexture::observeBackground()
{
    NotificationCenter* center = NotificationCenter::getInstance();
    center->addObserver(this, kEventComeToBackground, [this] { onComeToBackground(); });
    center->addObserver(this, kEventComeToForeground, [this] { onComeToForeground(); });
}

void RenderTexture::onComeToBackground()
{
    if (m_drawing || !ensureFramebuffer()) {
        return;
    }
    // readRows runs first and its begin drops older kept pixels, so the new ones are stored after
    // that and survive.
    m_texture->keepTargetPixels(readRows());
}

void RenderTexture::onComeToForeground()
{
    // After a context loss this uploads the kept pixels; without one they are simply let go.
    ensureFramebuffer();
    m_texture->dropKeptPixels();
}

} // namespace engine
