// Checks the drawn dress and workshop pictures for what the game relies on: swatches in the pen
// colours, hives that take paint, and numbered pieces that are all different.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kPack = MELLIVO_ASSET_DIR;

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Gives null when either loading or conversion fails, so callers assert before use. The deleter is
// passed even with null because the pointer type stores it as a function pointer.
Surface loadRgba(const std::string& path)
{
    SDL_Surface* loaded = IMG_Load((kPack + "/" + path).c_str());
    if (!loaded)
        return {nullptr, SDL_FreeSurface};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    return {rgba, SDL_FreeSurface};
}

// Expects a surface from loadRgba, with four bytes per pixel in R, G, B, A order. The coordinates
// are not checked, so callers keep them within the picture.
SDL_Color pixel(const SDL_Surface* s, int x, int y)
{
    const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
    const uint8_t* p = row + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

struct Rgb {
    int r, g, b;
};
// The pen colour of each paint swatch, swatch 1 first.
constexpr Rgb kPenColours[] = {
    {0, 222, 255}, {42, 255, 0},  {255, 222, 0},  {255, 72, 0},    {255, 0, 0},  {255, 0, 168}, {180, 0, 255},
    {30, 0, 255},  {0, 186, 255}, {220, 255, 26}, {255, 255, 255}, {255, 0, 54}, {0, 0, 0},
};

} // namespace

TEST(DressAndWorkshopPictures, SwatchesShowTheirPenColourInTheMiddle)
{
    for (int n = 1; n <= 13; ++n) {
        const std::string path = "Work/color/" + std::to_string(n) + ".png";
        const Surface s = loadRgba(path);
        ASSERT_TRUE(s) << path;
        const SDL_Color c = pixel(s.get(), s->w / 2, s->h / 2);
        // Files are numbered from 1 and the table from 0, so swatch 13 uses entry 12.
        const Rgb& want = kPenColours[n - 1];
        // The three channel differences are added up, which leaves room for slight rounding only:
        // (2, 220, 252) against (0, 222, 255) gives 2 + 2 + 3 = 7 and fails.
        EXPECT_LE(std::abs(c.r - want.r) + std::abs(c.g - want.g) + std::abs(c.b - want.b), 6) << path;
        EXPECT_EQ(c.a, 255) << path;
    }
}

TEST(DressAndWorkshopPictures, LargeHivesAreLightInsideAndClearAround)
{
    for (int n = 1; n <= 4; ++n) {
        const std::string path = "Work/da_" + std::to_string(n) + ".png";
        const Surface s = loadRgba(path);
        ASSERT_TRUE(s) << path;
        long opaque = 0, light = 0;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                const SDL_Color c = pixel(s.get(), x, y);
                // Softened outline pixels stay out of both counts, so they cannot pull down the
                // share of light ones.
                if (c.a < 250)
                    continue;
                ++opaque;
                // The weights add up to 1000, so this asks for a brightness above 200 of 255
                // without fractions. For (255, 200, 60) the sum is 76245 + 117400 + 6840 = 200485,
                // which is just light enough.
                if (c.r * 299 + c.g * 587 + c.b * 114 > 200 * 1000)
                    ++light;
            }
        const long area = long(s->w) * s->h;
        EXPECT_GT(opaque, area / 4) << path << ": too little hive to paint on";
        // Measured against the opaque pixels, not the whole picture, so the clear surroundings do
        // not matter.
        EXPECT_GT(light, opaque * 3 / 4) << path << ": paint would not show on a dark hive";
        for (const auto& [x, y] : {std::pair{0, 0}, {s->w - 1, 0}, {0, s->h - 1}, {s->w - 1, s->h - 1}})
            EXPECT_EQ(pixel(s.get(), x, y).a, 0) << path << " corner " << x << "," << y;
    }
}

namespace {

// Share of the pixels where two pictures of one size differ noticeably (colour weighted by alpha).
double differingShare(const SDL_Surface* a, const SDL_Surface* b)
{
    // Both pictures are read with the coordinates of the first, so they must have the same size;
    // the caller asserts that beforehand.
    long differing = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            const SDL_Color p = pixel(a, x, y), q = pixel(b, x, y);
            // Weighting by alpha keeps the hidden colours of clear pixels from counting: two fully
            // transparent pixels always give 0. Opaque red against a clear pixel gives 255 for red
            // and 255 for alpha, 510 in all, far above the threshold of 60.
            const int d = std::abs(p.r * p.a - q.r * q.a) / 255 + std::abs(p.g * p.a - q.g * q.a) / 255 +
                          std::abs(p.b * p.a - q.b * q.a) / 255 + std::abs(p.a - q.a);
            differing += d > 60 ? 1 : 0;
        }
    return double(differing) / (long(a->w) * a->h);
}

} // namespace

TEST(DressAndWorkshopPictures, NumberedPiecesAndIconsAreAllDifferent)
{
    struct Family {
        // The number and ".png" are appended directly, so a folder needs its closing slash:
        // "Dress/maozi/" leads to "Dress/maozi/3.png".
        std::string prefix;
        int count;
    };
    const Family families[] = {
        {"Dress/chibang/", 15},
        {"Dress/maozi/", 15},
        {"Dress/shenti/", 15},
        {"Dress/weijin/", 15},
        {"Dress/qunzi/", 15},
        {"Dress/chibang/icon/", 15},
        {"Dress/maozi/icon/", 15},
        {"Dress/shenti/icon/", 15},
        {"Dress/weijin/icon/", 15},
        {"Dress/qunzi/icon/", 15},
        {"Work/extras/", 27},
        {"Care/Chuangketie/", 30},
        {"Care/Chuangketie/icon/", 30},
        {"Care/xijun_", 4},
        {"Work/xiao_", 4},
        {"Work/da_", 4},
        {"Work/fengmi_", 4},
    };
    // A child tells the members apart: at least this much of the picture differs between any two.
    constexpr double kMinDifferingShare = 0.02;
    for (const auto& family : families) {
        // The whole family stays loaded while its members are compared, and is freed when the next
        // family begins.
        std::vector<Surface> members;
        for (int n = 1; n <= family.count; ++n) {
            const std::string path = family.prefix + std::to_string(n) + ".png";
            members.push_back(loadRgba(path));
            ASSERT_TRUE(members.back()) << path;
        }
        // Starting j after i visits each pair once: 15 members make 105 comparisons and 30 make
        // 435.
        for (int i = 0; i < family.count; ++i)
            for (int j = i + 1; j < family.count; ++j) {
                const SDL_Surface* a = members[size_t(i)].get();
                const SDL_Surface* b = members[size_t(j)].get();
                const std::string pair = family.prefix + std::to_string(i + 1) + " and " + std::to_string(j + 1);
                // Has to stop the test, because differingShare would otherwise read outside the
                // smaller picture.
                ASSERT_TRUE(a->w == b->w && a->h == b->h) << pair << " differ in size";
                EXPECT_GE(differingShare(a, b), kMinDifferingShare) << pair << " look alike";
            }
    }
}

// A category button's key sits in the middle of its picture: a button scales about its centre
// when pressed, and the strips place the pictures by their centres.
TEST(DressAndWorkshopPictures, CategoryButtonsAreCentredInTheirPictures)
{
    constexpr const char* kButtons[] = {"Dress/anniu_1.png", "Dress/anniu_2.png", "Dress/anniu_3.png",
                                        "Dress/anniu_4.png", "Dress/anniu_5.png", "Work/deco_1.png",
                                        "Work/deco_2.png"};
    for (const char* path : kButtons) {
        const Surface s = loadRgba(path);
        ASSERT_TRUE(s) << path;
        // The box starts inside out, so the first visible pixel sets all four sides. If there is
        // none, right stays at -1 and the assertion after the loops reports an empty picture.
        int left = s->w, right = -1, top = s->h, bottom = -1;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                if (pixel(s.get(), x, y).a > 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, 0) << path << " is empty";
        // right is the last visible column itself, hence the + 1. Columns 10 to 89 in a picture
        // 100 wide give (10 + 89 + 1) / 2 = 50, exactly the middle. Up to 2 pixels off is
        // accepted.
        EXPECT_NEAR((left + right + 1) / 2.0, s->w / 2.0, 2.0) << path << ": x " << left << ".." << right;
        EXPECT_NEAR((top + bottom + 1) / 2.0, s->h / 2.0, 2.0) << path << ": y " << top << ".." << bottom;
    }
}
