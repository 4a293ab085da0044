// The bunnymark's scene without any engine: four soft blob textures, sprites with a tint, a scale,
// a spin and a bounce, and the timing loop that finds the largest count holding 60 fps. The peer
// programs draw this scene with their own library so the figures sit beside the engine's.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "BunnyOptions.h"

namespace bunnyscene {

constexpr int kTextures = 4;
constexpr int kGroups = 8; // four textures, once with the normal blend and once additive
constexpr int kTextureSize = 32;
constexpr float kStep = 1.0f / 60.0f;
constexpr double kTargetFps = 60.0;
constexpr uint8_t kColours[kTextures][3] = {{250, 200, 40}, {240, 120, 60}, {90, 180, 250}, {140, 220, 110}};

struct Bunny {
    float x, y; // y up, as in the engine's bench
    float vx, vy;
    float angle; // degrees, clockwise
    float spin;  // degrees a second
    float scale;
    uint8_t r, g, b;
    int texture;
    bool additive;
};

struct Figures {
    int sprites = 0;
    double fps = 0.0;
    double cpuMedian = 0.0; // main thread CPU per frame (ms)
    double cpuP95 = 0.0;
};

inline double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

inline double wallMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

inline double percentile(std::vector<double> values, double p)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    size_t index = static_cast<size_t>(std::ceil(p * static_cast<double>(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
}

// RGBA rows of a round 32x32 blob in one colour, light in the middle (the engine bench's picture).
inline std::vector<uint8_t> blobPixels(int texture)
{
    const uint8_t* c = kColours[texture % kTextures];
    std::vector<uint8_t> pixels(kTextureSize * kTextureSize * 4);
    for (int y = 0; y < kTextureSize; ++y) {
        for (int x = 0; x < kTextureSize; ++x) {
            float dx = (static_cast<float>(x) + 0.5f - kTextureSize / 2.0f) / (kTextureSize / 2.0f);
            float dy = (static_cast<float>(y) + 0.5f - kTextureSize / 2.0f) / (kTextureSize / 2.0f);
            float d = std::sqrt(dx * dx + dy * dy);
            float alpha = std::clamp((1.0f - d) * 8.0f, 0.0f, 1.0f);
            float light = 1.0f - 0.5f * d;
            uint8_t* p = &pixels[(y * kTextureSize + x) * 4];
            p[0] = static_cast<uint8_t>(c[0] * light);
            p[1] = static_cast<uint8_t>(c[1] * light);
            p[2] = static_cast<uint8_t>(c[2] * light);
            p[3] = static_cast<uint8_t>(alpha * 255.0f);
        }
    }
    return pixels;
}

// The same draws from the same seed as the engine bench: groups are consecutive in painter's order.
inline std::vector<Bunny> makeBunnies(int count, float width, float height)
{
    srand48(20260101);
    std::vector<Bunny> bunnies;
    bunnies.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int group = static_cast<int>(static_cast<long long>(i) * kGroups / count);
        Bunny b{};
        b.texture = group % kTextures;
        b.additive = group >= kTextures;
        b.x = static_cast<float>(drand48()) * width;
        b.y = static_cast<float>(drand48()) * height;
        b.r = static_cast<uint8_t>(128 + lrand48() % 128);
        b.g = static_cast<uint8_t>(128 + lrand48() % 128);
        b.b = static_cast<uint8_t>(128 + lrand48() % 128);
        b.scale = 0.6f + static_cast<float>(drand48()) * 0.8f;
        b.spin = (lrand48() % 2 == 0 ? 1.0f : -1.0f) * (90.0f + static_cast<float>(drand48()) * 270.0f);
        b.angle = 0.0f;
        b.vx = static_cast<float>(drand48()) * 400.0f - 200.0f;
        b.vy = static_cast<float>(drand48()) * 400.0f - 200.0f;
        bunnies.push_back(b);
    }
    return bunnies;
}

// Gravity, a bounce off the floor and the walls, and the spin.
inline void step(std::vector<Bunny>& bunnies, float dt, float width)
{
    for (Bunny& b : bunnies) {
        b.vy -= 900.0f * dt;
        b.x += b.vx * dt;
        b.y += b.vy * dt;
        if (b.x < 0.0f || b.x > width) {
            b.vx = -b.vx;
            b.x = std::clamp(b.x, 0.0f, width);
        }
        if (b.y < 0.0f) {
            b.vy = 400.0f + static_cast<float>(drand48()) * 500.0f;
            b.y = 0.0f;
        }
        b.angle = std::fmod(b.angle + b.spin * dt, 360.0f);
    }
}

// Times `frames` frames after a warm-up; `frame` steps, draws and presents one frame.
inline Figures measure(int sprites, int frames, const std::function<void()>& frame)
{
    const int warmUp = 20;
    std::vector<double> cpu;
    double measuredWall = 0.0;
    for (int i = 0; i < warmUp + frames; ++i) {
        const double wall0 = wallMs();
        const double cpu0 = threadCpuMs();
        frame();
        const double cpu1 = threadCpuMs();
        const double wall1 = wallMs();
        if (i < warmUp) {
            continue;
        }
        cpu.push_back(cpu1 - cpu0);
        measuredWall += wall1 - wall0;
    }
    Figures f;
    f.sprites = sprites;
    f.fps = frames / (measuredWall / 1000.0);
    f.cpuMedian = percentile(cpu, 0.5);
    f.cpuP95 = percentile(cpu, 0.95);
    return f;
}

inline void printHeader()
{
    std::printf("%8s %9s %11s %9s\n", "sprites", "fps", "cpu med ms", "cpu p95");
}

inline void print(const Figures& f)
{
    std::printf("%8d %9.1f %11.3f %9.3f\n", f.sprites, f.fps, f.cpuMedian, f.cpuP95);
    std::fflush(stdout);
}

// Doubles from 1000 until a count misses 60 fps, then halves the gap down to a twentieth.
inline int searchLargestAt60(const std::function<Figures(int)>& run)
{
    int good = 0;
    int bad = 0;
    for (int n = 1000;; n *= 2) {
        Figures f = run(n);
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
        Figures f = run(mid);
        print(f);
        (f.fps >= kTargetFps ? good : bad) = mid;
    }
    std::printf("largest count holding %.0f fps: %d sprites\n", kTargetFps, good);
    return good;
}

// Runs the listed counts, then the search, with `run` drawing one count for the given frames.
inline int runAll(const Options& options, const std::function<Figures(int, int)>& run)
{
    printHeader();
    for (int count : options.counts) {
        print(run(count, options.frames));
    }
    if (!options.search) {
        return 0;
    }
    const int frames = std::max(60, options.frames / 2);
    searchLargestAt60([&](int n) { return run(n, frames); });
    return 0;
}

} // namespace bunnyscene
