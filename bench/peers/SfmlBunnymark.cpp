// The bunnymark scene drawn with SFML: one sf::Sprite a bunny, drawn one by one in painter's order,
// in a 1024x768 window without vsync.
//
//   bench_peer_sfml [--sprites N,N,...] [--frames N] [--size WxH] [--no-search]

#include <SFML/Graphics.hpp>

#include "BunnyScene.h"

namespace {

using namespace bunnyscene;

// Keeps one window and the shared textures across all counts, while the sprites are rebuilt for
// each run.
class SfmlBench {
public:
    explicit SfmlBench(const Options& options)
        : m_options(options),
          m_window(sf::VideoMode(static_cast<unsigned>(options.width), static_cast<unsigned>(options.height)),
                   "bunnymark (SFML)", sf::Style::Titlebar | sf::Style::Close)
    {
        m_window.setVerticalSyncEnabled(false);
        m_window.setFramerateLimit(0);
        for (int i = 0; i < kTextures; ++i) {
            m_textures[i].create(kTextureSize, kTextureSize);
            // update() takes no size and reads as many pixels as the texture has, here 32 * 32 * 4
            // = 4096 bytes, so create() has to come first.
            m_textures[i].update(blobPixels(i).data());
            m_textures[i].setSmooth(true);
        }
    }

    // The constructor returns no status, so main asks here whether the window came up.
    bool isOpen() const { return m_window.isOpen(); }

    Figures run(int count, int frames)
    {
        const float width = static_cast<float>(m_options.width);
        const float height = static_cast<float>(m_options.height);
        std::vector<Bunny> bunnies = makeBunnies(count, width, height);
        // A sprite only points to its texture; the textures are members and outlive these local
        // sprites. What stays fixed during a run is set once here, leaving position and rotation
        // for each frame.
        std::vector<sf::Sprite> sprites(bunnies.size());
        for (size_t i = 0; i < bunnies.size(); ++i) {
            sprites[i].setTexture(m_textures[bunnies[i].texture]);
            // The origin is in unscaled texture pixels, so (16, 16) stays the centre at any scale,
            // and both position and rotation refer to it.
            sprites[i].setOrigin(kTextureSize / 2.0f, kTextureSize / 2.0f);
            sprites[i].setColor(sf::Color(bunnies[i].r, bunnies[i].g, bunnies[i].b));
            sprites[i].setScale(bunnies[i].scale, bunnies[i].scale);
        }
        return measure(count, frames, [&] {
            sf::Event event;
            while (m_window.pollEvent(event)) {}
            step(bunnies, kStep, width);
            m_window.clear(sf::Color(30, 30, 40));
            for (size_t i = 0; i < bunnies.size(); ++i) {
                const Bunny& b = bunnies[i];
                // Turns y up into SFML's y down: y 100 in a 768 high window becomes 668. No half
                // side is subtracted because the origin is already the centre.
                sprites[i].setPosition(b.x, height - b.y);
                sprites[i].setRotation(b.angle);
                // The blend goes with the draw call, not the texture, so normal and additive
                // bunnies can share one.
                m_window.draw(sprites[i], b.additive ? sf::RenderStates(sf::BlendAdd) : sf::RenderStates::Default);
            }
            m_window.display();
        });
    }

private:
    Options m_options;
    sf::RenderWindow m_window;
    sf::Texture m_textures[kTextures];
};

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        return 2;
    }
    SfmlBench bench(options);
    if (!bench.isOpen()) {
        std::fprintf(stderr, "bunnymark (SFML): no window\n");
        return 3;
    }
    std::printf("bunnymark (SFML %d.%d) %dx%d, LP_NUM_THREADS=%s, %d frames a count\n", SFML_VERSION_MAJOR,
                SFML_VERSION_MINOR, options.width, options.height,
                std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "(unset)", options.frames);
    return runAll(options, [&](int n, int frames) { return bench.run(n, frames); });
}
