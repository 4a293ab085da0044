// Frames with effects on a 1024 x 768 screen: ten particle systems of 200 particles, and a render
// texture of the screen's size stamped 2,000 times a frame in one pass. Run by hand:
//   build-bench/bench/bench_effectsbench
// cpu_time is this thread's time per frame; real_time includes waiting for the GL driver.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <cstdlib>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/core/Director.h"
#include "engine/render/OffscreenContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

using namespace engine;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// A fixed step makes the simulated time per frame the same however long the frame really took.
constexpr float kStep = 1.0f / 60.0f;
constexpr int kSystems = 10;
constexpr size_t kParticles = 200;
constexpr int kStamps = 2000;

// The context is made on the first call and shared by the benchmarks that follow; later calls only
// make it current again.
bool readyGL()
{
    static OffscreenContext* context = nullptr;
    if (context == nullptr) {
        // Set before the context is initialised, and with 0 as the last argument so that a
        // platform chosen by the caller is kept.
        setenv("EGL_PLATFORM", "surfaceless", 0);
        context = new OffscreenContext();
        if (!context->init(kWidth, kHeight) || !Director::getInstance()->initGraphics()) {
            return false;
        }
        Director* director = Director::getInstance();
        director->setFrameSize(kWidth, kHeight);
        director->setDesignResolutionSize(kWidth, kHeight);
        FileUtils::getInstance()->setAssetRoot(MELLIVO_ASSET_DIR);
    }
    context->makeCurrent();
    return true;
}

// Every byte is 255, so the square is opaque white and the sprite's own opacity decides how strong
// a stamp is. A size of 32 takes 32 * 32 * 4 = 4096 bytes.
Texture2D* solid(int size)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4, 255);
    return Texture2D::createWithPixels(rgba.data(), size, size);
}

// Ten full emitters spread over the screen, warmed up until they hold 200 particles each.
void addParticles(Scene* scene)
{
    for (int i = 0; i < kSystems; ++i) {
        ParticleSystem* ps = ParticleSystem::create("Particle/spray.plist");
        ps->setTotalParticles(kParticles);
        ps->setLife(2.0f);
        // At 400 a second, each living 2 seconds, 800 would be alive at once, so the cap of 200 is
        // the limit and the system stays full.
        ps->setEmissionRate(400.0f);
        ps->setPosition(Vec2(100.0f + 80.0f * i, 200.0f + 40.0f * (i % 5)));
        scene->addChild(ps);
    }
    // Sixty steps are one simulated second, while 200 particles at 400 a second need about half of
    // that.
    for (int f = 0; f < 60; ++f) {
        Director::getInstance()->drawFrame(kStep);
    }
}

struct Canvas {
    RenderTexture* texture = nullptr;
    Sprite* pen = nullptr;
};

Canvas addCanvas(Scene* scene)
{
    Canvas canvas;
    canvas.texture = RenderTexture::create(kWidth, kHeight);
    canvas.texture->setPosition(Vec2(kWidth / 2.0f, kHeight / 2.0f));
    canvas.texture->clear(1, 1, 1, 1);
    scene->addChild(canvas.texture);
    canvas.pen = Sprite::createWithTexture(solid(32));
    // The pen is never added to the scene, so this reference keeps it alive between frames;
    // frameBench() releases it.
    canvas.pen->retain();
    canvas.pen->setOpacity(8);
    // A stamp is weighted by the alpha already in the canvas, which the clear above set to 1.
    canvas.pen->setBlendFunc(BlendFunc{GL_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    return canvas;
}

// One pass of stamps along a stroke; the number of draw calls it took.
unsigned int stamp(Canvas& canvas, int frame)
{
    Renderer* renderer = Director::getInstance()->getRenderer();
    // Earlier batched work is sent first, so that it does not count towards this pass.
    renderer->flush();
    unsigned int before = renderer->getPendingDrawCalls();
    canvas.texture->begin();
    for (int i = 0; i < kStamps; ++i) {
        // The remainders keep stamps on the canvas and the frame number shifts the stroke. In
        // frame 2, stamp 150 has x = (1050 + 26) % 1024 = 52 and y = 450 + 10 = 460.
        float x = static_cast<float>((i * 7 + frame * 13) % kWidth);
        float y = static_cast<float>((i * 3 + frame * 5) % kHeight);
        canvas.pen->setPosition(Vec2(x, y));
        canvas.texture->drawNode(canvas.pen);
    }
    canvas.texture->end();
    return renderer->getPendingDrawCalls() - before;
}

// Shared body of the three benchmarks. Building the scene, warming up and counting particles stay
// outside the state loop, so only the stamping and the frame are timed.
void frameBench(benchmark::State& state, bool particles, bool stamps)
{
    if (!readyGL()) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    if (particles) {
        addParticles(scene);
    }
    Canvas canvas;
    if (stamps) {
        canvas = addCanvas(scene);
    }
    unsigned int passCalls = 0;
    int frame = 0;
    for (auto _ : state) {
        if (stamps) {
            passCalls = stamp(canvas, frame);
        }
        director->drawFrame(kStep);
        // Waits for the GL work, so each frame's drawing is finished within its own iteration.
        glFinish();
        ++frame;
    }
    // Counted after the last frame to show that the systems were really full; the cast passes over
    // the canvas, which is also a child of the scene.
    size_t alive = 0;
    for (Node* child : scene->getChildren()) {
        if (auto* ps = dynamic_cast<ParticleSystem*>(child)) {
            alive += ps->getParticleCount();
        }
    }
    state.counters["frame_draw_calls"] = director->getDrawCalls();
    state.counters["stamp_pass_draw_calls"] = passCalls;
    state.counters["particles"] = static_cast<double>(alive);
    // Without stamps no canvas was made and the pen is still null.
    if (canvas.pen != nullptr) {
        canvas.pen->release();
    }
    director->end();
    director->drawFrame(0.0f);
}

void BM_TenParticleSystems(benchmark::State& state)
{
    frameBench(state, true, false);
}

void BM_CanvasStamped2000Times(benchmark::State& state)
{
    frameBench(state, false, true);
}

void BM_ParticlesAndCanvas(benchmark::State& state)
{
    frameBench(state, true, true);
}

BENCHMARK(BM_TenParticleSystems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasStamped2000Times)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParticlesAndCanvas)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
