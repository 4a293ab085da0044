// Bunnymark: many tinted sprites from four textures spin (by actions) and bounce (by a per-frame
// update) on an offscreen 1024x768 surface. For each sprite count it prints frames per second, the
// main thread's CPU time per frame (median and 95th percentile), the time of the engine's own work
// (update, transforms, batching; GL calls left out) and draw calls against the runs of texture and
// blend in painter's order; then it looks for the largest count that still holds 60 fps.
// With --window it draws into an SDL window without vsync instead (for the peers under Xvfb).
//
//   bench_bunnymark [--sprites N,N,...] [--frames N] [--size WxH] [--no-search] [--window]

#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/peers/BunnyOptions.h"
#include "engine/actions/ActionManager.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/render/OffscreenContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

using engine::BlendFunc;
using engine::Director;

constexpr int kTextures = 4;
constexpr int kGroups = 8; // four textures, once with the normal blend and once additive
constexpr float kStep = 1.0f / 60.0f;
constexpr double kTargetFps = 60.0;

using bunnyscene::Options;

struct Figures {
    int sprites = 0;
    double fps = 0.0;
    double cpuMedian = 0.0; // main thread, whole frame but the wait for the rasteriser (ms)
    double cpuP95 = 0.0;
    double engineMedian = 0.0; // the engine's own work: cpu minus time inside GL calls (ms)
    double engineP95 = 0.0;
    double updateMedian = 0.0; // the scheduler's update (actions and per-frame call-backs) (ms)
    unsigned int drawCalls = 0;
    unsigned int runs = 0;
};

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double wallMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    size_t index = static_cast<size_t>(std::ceil(p * static_cast<double>(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
}

// A round, soft-edged 32x32 blob in one colour, light in the middle.
engine::Texture2D* makeTexture(uint8_t r, uint8_t g, uint8_t b)
{
    constexpr int kSize = 32;
    std::vector<uint8_t> pixels(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            float dx = (static_cast<float>(x) + 0.5f - kSize / 2.0f) / (kSize / 2.0f);
            float dy = (static_cast<float>(y) + 0.5f - kSize / 2.0f) / (kSize / 2.0f);
            float d = std::sqrt(dx * dx + dy * dy);
            float alpha = std::clamp((1.0f - d) * 8.0f, 0.0f, 1.0f);
            float light = 1.0f - 0.5f * d;
            uint8_t* p = &pixels[(y * kSize + x) * 4];
            p[0] = static_cast<uint8_t>(r * light);
            p[1] = static_cast<uint8_t>(g * light);
            p[2] = static_cast<uint8_t>(b * light);
            p[3] = static_cast<uint8_t>(alpha * 255.0f);
        }
    }
    return engine::Texture2D::createWithPixels(pixels.data(), kSize, kSize);
}

// The sprites and their motion: gravity, bouncing off the floor and the walls.
class BunnyLayer : public engine::Layer {
public:
    static BunnyLayer* create(int count, const std::vector<engine::Texture2D*>& textures, const engine::Size& area)
    {
        auto* layer = new BunnyLayer();
        layer->m_area = area;
        layer->build(count, textures);
        layer->autorelease();
        return layer;
    }

    void update(float dt) override
    {
        for (Bunny& bunny : m_bunnies) {
            bunny.velocity.y -= 900.0f * dt;
            engine::Vec2 at = bunny.sprite->getPosition() + bunny.velocity * dt;
            if (at.x < 0.0f || at.x > m_area.width) {
                bunny.velocity.x = -bunny.velocity.x;
                at.x = std::clamp(at.x, 0.0f, m_area.width);
            }
            if (at.y < 0.0f) {
                bunny.velocity.y = 400.0f + static_cast<float>(drand48()) * 500.0f;
                at.y = 0.0f;
            }
            bunny.sprite->setPosition(at);
        }
    }

private:
    struct Bunny {
        engine::Sprite* sprite; // a child of the layer
        engine::Vec2 velocity;
    };

    void build(int count, const std::vector<engine::Texture2D*>& textures)
    {
        m_bunnies.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            // Sprites of one group are consecutive in painter's order: one run each.
            const int group = static_cast<int>(static_cast<long long>(i) * kGroups / count);
            engine::Sprite* sprite = engine::Sprite::createWithTexture(textures[group % kTextures]);
            if (group >= kTextures) {
                sprite->setBlendFunc(BlendFunc::additive());
            }
            sprite->setPosition(static_cast<float>(drand48()) * m_area.width,
                                static_cast<float>(drand48()) * m_area.height);
            sprite->setColor(engine::Color3B{static_cast<uint8_t>(128 + lrand48() % 128),
                                             static_cast<uint8_t>(128 + lrand48() % 128),
                                             static_cast<uint8_t>(128 + lrand48() % 128)});
            sprite->setScale(0.6f + static_cast<float>(drand48()) * 0.8f);
            const float turn = (lrand48() % 2 == 0 ? 1.0f : -1.0f) * (90.0f + static_cast<float>(drand48()) * 270.0f);
            sprite->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, turn)));
            addChild(sprite);
            engine::Vec2 velocity(static_cast<float>(drand48()) * 400.0f - 200.0f,
                                  static_cast<float>(drand48()) * 400.0f - 200.0f);
            m_bunnies.push_back(Bunny{sprite, velocity});
        }
        scheduleUpdate();
    }

    engine::Size m_area;
    std::vector<Bunny> m_bunnies;
};

// Runs of same texture and blend among the sprites, as they are drawn.
unsigned int countRuns(engine::Node* layer)
{
    unsigned int runs = 0;
    const engine::Sprite* previous = nullptr;
    for (engine::Node* child : layer->getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child);
        if (sprite == nullptr) {
            continue;
        }
        if (previous == nullptr || previous->getTexture() != sprite->getTexture() ||
            previous->getBlendFunc() != sprite->getBlendFunc()) {
            ++runs;
        }
        previous = sprite;
    }
    return runs;
}

class Bench {
public:
    explicit Bench(const Options& options) : m_options(options) {}
    ~Bench()
    {
        if (m_glContext != nullptr) {
            SDL_GL_DeleteContext(m_glContext);
        }
        if (m_window != nullptr) {
            SDL_DestroyWindow(m_window);
        }
    }

    bool init()
    {
        if (m_options.window ? !openWindow() : !m_context.init(m_options.width, m_options.height)) {
            return false;
        }
        Director* director = Director::getInstance();
        if (!director->initGraphics()) {
            return false;
        }
        director->setFrameSize(static_cast<float>(m_options.width), static_cast<float>(m_options.height));
        director->setDesignResolutionSize(static_cast<float>(m_options.width), static_cast<float>(m_options.height));
        const uint8_t colours[kTextures][3] = {{250, 200, 40}, {240, 120, 60}, {90, 180, 250}, {140, 220, 110}};
        for (const auto& c : colours) {
            m_textures.emplace_back(makeTexture(c[0], c[1], c[2]));
        }
        // The last per-frame call-back marks the end of the scheduler's update.
        director->getScheduler()->scheduleUpdate([this](float) { m_updateEnd = threadCpuMs(); }, &m_updateEnd, INT_MAX,
                                                 false);
        return true;
    }

    Figures run(int sprites, int frames)
    {
        srand48(20260101);
        Director* director = Director::getInstance();
        engine::Scene* scene = engine::Scene::create();
        std::vector<engine::Texture2D*> textures;
        for (const auto& t : m_textures) {
            textures.push_back(t.get());
        }
        auto* layer = BunnyLayer::create(sprites, textures, director->getWinSize());
        scene->addChild(layer);
        director->replaceScene(scene);

        Figures figures;
        figures.sprites = sprites;
        figures.runs = countRuns(layer);
        engine::Renderer* renderer = director->getRenderer();
        const int warmUp = 20;
        std::vector<double> cpu, engineWork, update;
        double measuredWall = 0.0;
        for (int i = 0; i < warmUp + frames; ++i) {
            const double wall0 = wallMs();
            const double cpu0 = threadCpuMs();
            const double gl0 = renderer->getSubmitMillis();
            if (m_window != nullptr) {
                SDL_PumpEvents();
            }
            director->drawFrame(kStep);
            const double cpu1 = threadCpuMs();
            if (m_window != nullptr) {
                SDL_GL_SwapWindow(m_window);
            } else {
                glFinish(); // the rasteriser's threads finish the frame
            }
            const double wall1 = wallMs();
            if (i < warmUp) {
                continue;
            }
            const double frameCpu = cpu1 - cpu0;
            cpu.push_back(frameCpu);
            engineWork.push_back(std::max(0.0, frameCpu - (renderer->getSubmitMillis() - gl0)));
            update.push_back(m_updateEnd - cpu0);
            measuredWall += wall1 - wall0;
            figures.drawCalls = std::max(figures.drawCalls, director->getDrawCalls());
        }
        figures.fps = frames / (measuredWall / 1000.0);
        figures.cpuMedian = percentile(cpu, 0.5);
        figures.cpuP95 = percentile(cpu, 0.95);
        figures.engineMedian = percentile(engineWork, 0.5);
        figures.engineP95 = percentile(engineWork, 0.95);
        figures.updateMedian = percentile(update, 0.5);
        director->end();
        engine::AutoreleasePool::getInstance()->drain();
        return figures;
    }

private:
    // A GLES2 context from SDL's default GL platform (GLX on X11, like the peers'), no vsync.
    bool openWindow()
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "bunnymark: %s\n", SDL_GetError());
            return false;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        m_window = SDL_CreateWindow("bunnymark", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, m_options.width,
                                    m_options.height, SDL_WINDOW_OPENGL);
        m_glContext = m_window != nullptr ? SDL_GL_CreateContext(m_window) : nullptr;
        if (m_glContext == nullptr) {
            std::fprintf(stderr, "bunnymark: no window: %s\n", SDL_GetError());
            return false;
        }
        SDL_GL_MakeCurrent(m_window, m_glContext);
        SDL_GL_SetSwapInterval(0);
        return true;
    }

    Options m_options;
    engine::OffscreenContext m_context;
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_glContext = nullptr;
    std::vector<engine::RefPtr<engine::Texture2D>> m_textures;
    double m_updateEnd = 0.0;
};

void printHeader()
{
    std::printf("%8s %9s %11s %9s %14s %12s %11s %10s %5s\n", "sprites", "fps", "cpu med ms", "cpu p95",
                "engine med ms", "engine p95", "update med", "draw calls", "runs");
}

void print(const Figures& f)
{
    std::printf("%8d %9.1f %11.3f %9.3f %14.3f %12.3f %11.3f %10u %5u%s\n", f.sprites, f.fps, f.cpuMedian, f.cpuP95,
                f.engineMedian, f.engineP95, f.updateMedian, f.drawCalls, f.runs,
                f.drawCalls > f.runs ? "  (more calls than runs)" : "");
    std::fflush(stdout);
}

// Doubles until a count misses 60 fps, then halves the gap down to a twentieth.
void searchLargestAt60(Bench& bench, int frames)
{
    int good = 0;
    int bad = 0;
    for (int n = 1000;; n *= 2) {
        Figures f = bench.run(n, frames);
        print(f);
        if (f.fps < kTargetFps) {
            bad = n;
            break;
        }
        good = n;
        if (n >= 512000) {
            break;
        }
    }
    while (bad > 0 && bad - good > std::max(50, good / 20)) {
        int mid = (good + bad) / 2;
        Figures f = bench.run(mid, frames);
        print(f);
        (f.fps >= kTargetFps ? good : bad) = mid;
    }
    std::printf("largest count holding %.0f fps: %d sprites\n", kTargetFps, good);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    options.counts.push_back(10000);
    if (!bunnyscene::parseOptions(argc, argv, options, true)) {
        return 2;
    }
    // The figures are for two rasteriser threads unless the caller says otherwise.
    setenv("LP_NUM_THREADS", "2", 0);
    Bench bench(options);
    if (!bench.init()) {
        std::fprintf(stderr, "bunnymark: no offscreen GL context\n");
        return 3;
    }
    std::printf("bunnymark %dx%d, LP_NUM_THREADS=%s, %d frames a count, GL %s\n", options.width, options.height,
                std::getenv("LP_NUM_THREADS"), options.frames, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    printHeader();
    for (int count : options.counts) {
        print(bench.run(count, options.frames));
    }
    if (options.search) {
        searchLargestAt60(bench, std::max(60, options.frames / 2));
    }
    return 0;
}
