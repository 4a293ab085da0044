/*
 * Lets tests share one director and one offscreen GL context without leaking state into each
 * other. ensureGL creates or resizes the context and brings the director's graphics up on it,
 * while recreateGLContext replaces it to play a lost surface. GLTest resets the director before
 * and after each test, draws through it and reads pixels back, which colorNear can then compare.
 */
#include "support/EngineTestSupport.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/render/OffscreenContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine::test {

namespace {
// Made on first use and kept for the rest of the process, so tests do not each pay for a context.
OffscreenContext* s_context = nullptr;
} // namespace

void resetDirector()
{
    Director* director = Director::getInstance();
    director->end();
    // A test may have left the director paused, stopped or running at another speed; these calls
    // bring the clock back to normal for the next one.
    director->resume();
    director->startAnimation();
    director->getScheduler()->setTimeScale(1.0f);
    director->getScheduler()->unscheduleAll();
    director->getActionManager()->removeAll();
    // Drained last, so that objects let go by the steps above are released here too.
    AutoreleasePool::getInstance()->drain();
}

bool ensureGL(int width, int height)
{
    if (s_context == nullptr) {
        s_context = new OffscreenContext();
    }
    // Only a missing context or another size leads to a new init, so repeated calls with one size
    // are cheap.
    if (!s_context->isValid() || s_context->getWidth() != width || s_context->getHeight() != height) {
        if (!s_context->init(width, height)) {
            return false;
        }
        Director* director = Director::getInstance();
        // A renderer that was already up has its GL objects in the former context and must rebuild
        // them; otherwise this is the first start.
        if (director->isGraphicsReady()) {
            director->reloadGraphics();
        } else if (!director->initGraphics()) {
            return false;
        }
    }
    s_context->makeCurrent();
    return Director::getInstance()->isGraphicsReady();
}

Texture2D* solidTexture(int width, int height, const Color4B& color)
{
    // The cast comes first so that the whole product is worked out in size_t; a 2 x 2 texture
    // takes 16 bytes.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = color.r;
        rgba[i + 1] = color.g;
        rgba[i + 2] = color.b;
        rgba[i + 3] = color.a;
    }
    return Texture2D::createWithPixels(rgba.data(), width, height);
}

bool recreateGLContext()
{
    if (s_context == nullptr || !s_context->isValid() || !s_context->recreate()) {
        return false;
    }
    // The director's own GL objects come back first, then the cached textures. Both need the new
    // context that recreate has just made.
    Director::getInstance()->reloadGraphics();
    TextureCache::getInstance()->reloadAllTextures();
    return Director::getInstance()->isGraphicsReady();
}

void GLTest::SetUp()
{
    resetDirector();
    ASSERT_TRUE(ensureGL(kWidth, kHeight)) << "no offscreen GL context";
    Director* director = Director::getInstance();
    director->setFrameSize(kWidth, kHeight);
    director->setDesignResolutionSize(kWidth, kHeight);
    director->setClearColor(Color4F{0.0f, 0.0f, 0.0f, 1.0f});
}

void GLTest::TearDown()
{
    // The scenes go before the texture cache is emptied, so no node of the test is still on stage
    // by then.
    resetDirector();
    TextureCache::getInstance()->removeAllTextures();
}

void GLTest::frame(float dt)
{
    Director::getInstance()->drawFrame(dt);
}

Color4B GLTest::pixelAt(float x, float y)
{
    return Director::getInstance()->getRenderer()->readPixelAt(Vec2(x, y));
}

::testing::AssertionResult colorNear(const Color4B& actual, const Color4B& expected, int tolerance)
{
    // Takes ints so that differences can be negative. The limit is included: 250 against 254
    // passes with a tolerance of 4.
    auto near = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
    if (near(actual.r, expected.r) && near(actual.g, expected.g) && near(actual.b, expected.b) &&
        near(actual.a, expected.a)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "colour (" << int(actual.r) << ", " << int(actual.g) << ", "
                                         << int(actual.b) << ", " << int(actual.a) << ") is not within " << tolerance
                                         << " of (" << int(expected.r) << ", " << int(expected.g) << ", "
                                         << int(expected.b) << ", " << int(expected.a) << ")";
}

} // namespace engine::test
