// A finger painting the hive: a 1024 x 768 paint texture set up as the beehive board does, the
// finger moving 30 points per touch-move event, one event per frame at 60 frames a second. Run by hand:
//   build-bench/bench/bench_scrawltexturebench
// cpu_time is this thread's time per frame (the stroke and the frame that shows it);
// stroke_draw_calls is what one stroke costs the GPU (one pass, one call).
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdlib>

#include "Classes/Component/ScrawlTexture.h"
#include "engine/base/FileUtils.h"
#include "engine/core/Director.h"
#include "engine/render/OffscreenContext.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

using namespace engine;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kPointsPerEvent = 30.0f;

bool readyGL()
{
    static OffscreenContext* context = nullptr;
    if (context == nullptr) {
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

// The board's canvas: the hive printed first, then a faint pen that paints only where it is.
ScrawlTexture* boardCanvas(Scene* scene)
{
    ScrawlTexture* canvas = ScrawlTexture::create(kWidth, kHeight);
    canvas->setPosition(Vec2(kWidth / 2.0f, kHeight / 2.0f));
    canvas->setPenBrushBlendFunc(BlendFunc{GL_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    canvas->setUpPen(kBrushTypeBrush, "UI/solid_32.png", 0.5f);
    canvas->setPenSize(1.0f);
    canvas->setPenOpacity(8);
    canvas->setPenColor(Color3B{255, 72, 0});
    Sprite* hive = Sprite::createOrPlaceholder("Work/da_1.png");
    hive->setPosition(Vec2(662, 386));
    canvas->paintTexture(hive);
    canvas->setAllowPaint(true);
    scene->addChild(canvas);
    return canvas;
}

// The finger goes round an ellipse over the hive, 30 points per event.
Vec2 fingerAt(int event)
{
    constexpr float kRadiusX = 300.0f;
    constexpr float kRadiusY = 250.0f;
    constexpr float kRound = 2.0f * 3.14159265f * 275.0f; // about the ellipse's length
    float angle = 2.0f * 3.14159265f * kPointsPerEvent * static_cast<float>(event) / kRound;
    return Vec2(662.0f + kRadiusX * std::cos(angle), 386.0f + kRadiusY * std::sin(angle));
}

void BM_FingerPaintingTheHive(benchmark::State& state)
{
    if (!readyGL()) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    Director* director = Director::getInstance();
    Renderer* renderer = director->getRenderer();
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    ScrawlTexture* canvas = boardCanvas(scene);
    director->drawFrame(kStep);

    unsigned int strokeCalls = 0;
    int event = 0;
    for (auto _ : state) {
        renderer->flush();
        unsigned int before = renderer->getPendingDrawCalls();
        canvas->paint(fingerAt(event), fingerAt(event + 1));
        strokeCalls = renderer->getPendingDrawCalls() - before;
        director->drawFrame(kStep);
        glFinish();
        ++event;
    }
    state.counters["stroke_draw_calls"] = strokeCalls;
    state.counters["frame_draw_calls"] = director->getDrawCalls();
    director->end();
    director->drawFrame(0.0f);
}

BENCHMARK(BM_FingerPaintingTheHive)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
