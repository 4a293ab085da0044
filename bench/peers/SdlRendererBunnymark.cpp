// The bunnymark scene drawn with SDL2's own renderer, batching on: one SDL_RenderCopyExF a bunny,
// tinted by the texture's colour mod, in a 1024x768 window without vsync.
//
//   bench_peer_sdlrenderer [--sprites N,N,...] [--frames N] [--size WxH] [--no-search]

#include <SDL.h>

#include "BunnyScene.h"

namespace {

using namespace bunnyscene;

// Holds the window, renderer and textures for the whole program. init() has to succeed before
// driverName() or run() is called, as both work on m_renderer.
class SdlBench {
public:
    explicit SdlBench(const Options& options) : m_options(options) {}

    // Goes in reverse order of creation, textures before their renderer and the renderer before
    // its window. The null checks let it clean up after an init() that stopped halfway.
    ~SdlBench()
    {
        for (SDL_Texture* texture : m_textures) {
            if (texture != nullptr) {
                SDL_DestroyTexture(texture);
            }
        }
        if (m_renderer != nullptr) {
            SDL_DestroyRenderer(m_renderer);
        }
        if (m_window != nullptr) {
            SDL_DestroyWindow(m_window);
        }
        SDL_Quit();
    }

    bool init()
    {
        // SDL reads this hint while creating a renderer, so it has to be set before
        // SDL_CreateRenderer.
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "bunnymark (SDL renderer): %s\n", SDL_GetError());
            return false;
        }
        m_window = SDL_CreateWindow("bunnymark (SDL renderer)", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    m_options.width, m_options.height, 0);
        if (m_window == nullptr) {
            std::fprintf(stderr, "bunnymark (SDL renderer): no window: %s\n", SDL_GetError());
            return false;
        }
        // The flags leave out SDL_RENDERER_PRESENTVSYNC, so no wait for the display is requested
        // that would cap the measured fps.
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED);
        if (m_renderer == nullptr) {
            std::fprintf(stderr, "bunnymark (SDL renderer): no renderer: %s\n", SDL_GetError());
            return false;
        }
        for (int i = 0; i < kTextures; ++i) {
            m_textures[i] = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                              kTextureSize, kTextureSize);
            if (m_textures[i] == nullptr) {
                std::fprintf(stderr, "bunnymark (SDL renderer): no texture: %s\n", SDL_GetError());
                return false;
            }
            // RGBA32 means the bytes R, G, B, A in memory order, which is how blobPixels lays them
            // out; a row is 32 * 4 = 128 bytes. The temporary vector lives until the call returns.
            SDL_UpdateTexture(m_textures[i], nullptr, blobPixels(i).data(), kTextureSize * 4);
            SDL_SetTextureScaleMode(m_textures[i], SDL_ScaleModeLinear);
        }
        return true;
    }

    const char* driverName() const
    {
        SDL_RendererInfo info{};
        return SDL_GetRendererInfo(m_renderer, &info) == 0 ? info.name : "?";
    }

    Figures run(int count, int frames)
    {
        const float width = static_cast<float>(m_options.width);
        const float height = static_cast<float>(m_options.height);
        // makeBunnies reseeds the generator, so a count starts from the same scene whatever ran
        // before it.
        std::vector<Bunny> bunnies = makeBunnies(count, width, height);
        return measure(count, frames, [&] {
            SDL_Event event;
            while (SDL_PollEvent(&event) != 0) {}
            step(bunnies, kStep, width);
            SDL_SetRenderDrawColor(m_renderer, 30, 30, 40, 255);
            SDL_RenderClear(m_renderer);
            for (const Bunny& b : bunnies) {
                SDL_Texture* texture = m_textures[b.texture];
                // Blend mode and tint are state of the texture, which many bunnies share, so both
                // are set again before each copy. Groups 1 and 5, for example, use the same
                // texture with different blends.
                SDL_SetTextureBlendMode(texture, b.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
                SDL_SetTextureColorMod(texture, b.r, b.g, b.b);
                const float side = kTextureSize * b.scale;
                // Bunnies store their centre with y up, while SDL wants the top left corner with y
                // down: at scale 1 and y 100 in a 768 high window, the top is 768 - 100 - 16 =
                // 652.
                SDL_FRect at{b.x - side / 2.0f, height - b.y - side / 2.0f, side, side};
                SDL_RenderCopyExF(m_renderer, texture, nullptr, &at, b.angle, nullptr, SDL_FLIP_NONE);
            }
            SDL_RenderPresent(m_renderer);
        });
    }

private:
    Options m_options;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    // Starts as all nulls so that the destructor can skip textures that were never created.
    SDL_Texture* m_textures[kTextures] = {};
};

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        return 2;
    }
    SdlBench bench(options);
    if (!bench.init()) {
        return 3;
    }
    SDL_version version;
    SDL_GetVersion(&version);
    std::printf("bunnymark (SDL %d.%d.%d renderer \"%s\", batching on) %dx%d, LP_NUM_THREADS=%s, %d frames a count\n",
                version.major, version.minor, version.patch, bench.driverName(), options.width, options.height,
                std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "(unset)", options.frames);
    return runAll(options, [&](int n, int frames) { return bench.run(n, frames); });
}
