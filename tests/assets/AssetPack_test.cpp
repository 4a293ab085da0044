// Checks the built asset pack against the manifest: every path exists and decodes as what it is.
#include "PackReader.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;
using namespace packtest;

namespace {

// The build must define this macro as a string; asset paths are joined to it with a slash in
// between.
const std::string kPack = MELLIVO_ASSET_DIR;
// Pictures the game draws beyond the project's list: the idle hint's hand.
const char* const kExtras[] = {"UI/hint_hand.png"};

// The size test comes first because the subtraction is unsigned and would wrap for a text shorter
// than its tail. For "a.png" and ".png" the comparison starts at 5 - 4 = 1. Case counts, so
// "a.PNG" does not match.
bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The file is read afresh on each call and its order is kept. A manifest that cannot be opened
// comes back as an empty list, so callers have to check the count themselves if an empty loop
// would hide it.
std::vector<std::string> manifest()
{
    return readLines(std::string(MELLIVO_SOURCE_DIR) + "/assets/manifest.txt");
}

// A path is added once for each extension it ends with, so the extensions passed together should
// not be endings of one another, or paths would repeat.
std::vector<std::string> manifestEnding(std::initializer_list<const char*> extensions)
{
    std::vector<std::string> paths;
    for (const auto& path : manifest())
        for (const char* extension : extensions)
            if (endsWith(path, extension))
                paths.push_back(path);
    return paths;
}

// Without a .placeholders file the set is empty, which means nothing is pending and the fixed
// sizes are enforced for every listed picture.
std::set<std::string> placeholders()
{
    const auto lines = readLines(kPack + "/.placeholders");
    return {lines.begin(), lines.end()};
}

struct FixedSize {
    const char* path;
    int width, height;
};
// Sizes are in pixels. An entry takes effect only when its path is also in the manifest, because
// the test looks up manifest paths in this table and not the other way round.
constexpr FixedSize kFixedSizes[] = {
    {"UI/loading.png", 1024, 768},     {"UI/dialog_bg.png", 150, 150},    {"UI/solid_32.png", 32, 32},
    {"Rescue/mifeng_1.png", 720, 640}, {"Rescue/mifeng_2.png", 720, 640}, {"Rescue/yaogao_2.png", 32, 32},
};

} // namespace

TEST(AssetPack, ManifestIsCompleteAndThePackIsSmall)
{
    const auto paths = manifest();
    // Adding or removing an asset means changing this number too. The set comparison below ignores
    // repeats, so it is this count that notices a path listed twice.
    ASSERT_EQ(paths.size(), 437u);
    // The pack's manifest is the project's list of asset paths plus the game's own extras, where
    // that list is at hand.
    auto listed = readLines(std::string(MELLIVO_SOURCE_DIR) + "/../shared/assets.txt");
    // The shared list lies outside the source directory. When it cannot be read the list is empty
    // and the comparison is skipped, not failed.
    if (!listed.empty()) {
        listed.insert(listed.end(), std::begin(kExtras), std::end(kExtras));
        // Comparing as sets leaves the order of the two lists free.
        EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()),
                  std::set<std::string>(listed.begin(), listed.end()));
    }
    uintmax_t total = 0;
    for (const auto& path : paths) {
        // With an error code file_size does not throw, so a missing file is reported and the loop
        // goes on to name the others.
        std::error_code error;
        const auto size = fs::file_size(kPack + "/" + path, error);
        EXPECT_FALSE(error) << path << " is missing from the pack";
        EXPECT_GT(size, 0u) << path;
        // On error file_size returns the largest uintmax_t, which passes the size check above but
        // would ruin the sum, so a missing file counts as 0.
        total += error ? 0 : size;
    }
    std::printf("pack: %zu files, %.1f MB\n", paths.size(), total / 1e6);
    // The limit is 40,000,000 bytes, in the same decimal megabytes as the printed total.
    EXPECT_LT(total, 40u * 1000 * 1000);
    EXPECT_TRUE(fs::exists(kPack + "/contact-sheet.png"));

    // Placeholders are only printed here; they do not fail the test.
    const auto pending = placeholders();
    std::printf("placeholders (not drawn yet): %zu\n", pending.size());
    for (const auto& path : pending)
        std::printf("  placeholder: %s\n", path.c_str());
}

TEST(AssetPack, PicturesLoadWithAlphaAndFixedSizes)
{
    const auto pending = placeholders();
    // Indexed by path so that each picture finds its required size directly; if the table named a
    // path twice, the later entry would win.
    std::map<std::string, FixedSize> fixed;
    for (const auto& entry : kFixedSizes)
        fixed[entry.path] = entry;
    const auto pictures = manifestEnding({".png", ".jpg"});
    // With an empty list the loop would pass without having checked a single picture.
    ASSERT_FALSE(pictures.empty());
    for (const auto& path : pictures) {
        // SDL_image recognises PNG and JPEG by their content, so a file with the wrong extension
        // would still load. That is why the branches below test for alpha or for the JPEG
        // signature.
        SDL_Surface* surface = IMG_Load((kPack + "/" + path).c_str());
        ASSERT_NE(surface, nullptr) << path << ": " << IMG_GetError();
        if (endsWith(path, ".png"))
            EXPECT_TRUE(SDL_ISPIXELFORMAT_ALPHA(surface->format->format)) << path << " has no alpha channel";
        else
            EXPECT_EQ(readBytes(kPack + "/" + path).substr(0, 3), "\xff\xd8\xff") << path << " is not a JPEG";
        const auto size = fixed.find(path);
        // A placeholder may have any size, so only finished drawings are held to the table.
        if (size != fixed.end() && !pending.count(path)) {
            EXPECT_EQ(surface->w, size->second.width) << path;
            EXPECT_EQ(surface->h, size->second.height) << path;
        }
        SDL_FreeSurface(surface);
    }
}

namespace {

// Pictures whose drawing is meant to reach an edge of the picture, and which edges: full-screen
// pictures and stretchable panels, and tools whose working end is the picture's corner.
struct EdgeAllowance {
    // Matched as a prefix, so "Work/meigui_" covers each picture whose path starts that way.
    const char* path;
    const char* edges; // any of "LRTB"
};
// The first matching entry wins, so a shorter prefix placed early would hide a longer one.
// "Rescue/yaogao.png" and "Rescue/yaogao_2.png" do not clash, as neither begins with the other.
constexpr EdgeAllowance kEdgeAllowances[] = {
    {"UI/loading.png", "LRTB"},
    {"Home/bg_2.png", "LRTB"},
    {"UI/dialog_bg.png", "LRTB"},
    {"Rescue/jiazi_1.png", "L"},
    {"Rescue/jiazi_2.png", "L"},
    {"Care/jiazi_1.png", "L"},
    {"Rescue/yaogao.png", "L"},
    {"Rescue/yanyaoshui_1.png", "L"},
    {"Rescue/yanyaoshui_2.png", "L"},
    {"Rescue/yaogao_2.png", "LRTB"},
    {"UI/solid_32.png", "LRTB"},
    // Flowers stand in the meadow: their stems run out at the bottom.
    {"Work/meigui_", "B"},
    {"Work/baihe.png", "B"},
    {"Work/zihua_", "B"},
    {"Work/lvhua_", "B"},
    {"Work/tuhuang_", "B"},
    {"Work/lanse_", "B"},
};

// A path that matches no entry gets no edges at all, so visible pixels on any side of it fail the
// test.
std::string allowedEdges(const std::string& path)
{
    for (const auto& allowance : kEdgeAllowances)
        if (path.rfind(allowance.path, 0) == 0)
            return allowance.edges;
    return "";
}

// Which edges of the picture carry visible pixels: a drawing cut off by its picture.
std::string touchedEdges(SDL_Surface* rgba)
{
    // Alpha runs from 0 to 255. Faint pixels from a soft outline are let through: 40 does not
    // count as visible, 41 does.
    constexpr int kVisible = 40;
    // RGBA32 stores the bytes as R, G, B, A whatever the machine's byte order, so alpha is the
    // fourth byte. Rows are pitch bytes apart, which can be more than four times the width.
    auto alpha = [&](int x, int y) { return static_cast<const uint8_t*>(rgba->pixels)[y * rgba->pitch + x * 4 + 3]; };
    bool left = false, right = false, top = false, bottom = false;
    // One visible pixel is enough to mark an edge, and a corner pixel marks two: a visible pixel
    // at (0, 0) alone gives "LT".
    for (int y = 0; y < rgba->h; ++y) {
        left |= alpha(0, y) > kVisible;
        right |= alpha(rgba->w - 1, y) > kVisible;
    }
    for (int x = 0; x < rgba->w; ++x) {
        top |= alpha(x, 0) > kVisible;
        bottom |= alpha(x, rgba->h - 1) > kVisible;
    }
    return std::string(left ? "L" : "") + (right ? "R" : "") + (top ? "T" : "") + (bottom ? "B" : "");
}

} // namespace

TEST(AssetPack, DrawingsAreNotCutOffByTheirPictures)
{
    for (const auto& path : manifestEnding({".png"})) {
        SDL_Surface* loaded = IMG_Load((kPack + "/" + path).c_str());
        ASSERT_NE(loaded, nullptr) << path;
        // The conversion makes a new surface, so the loaded one can be freed straight away, before
        // the assertion that may leave the test.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(rgba, nullptr) << path;
        const std::string allowed = allowedEdges(path);
        // Each touched edge is judged on its own. With "B" allowed and "LB" touched, the bottom
        // passes and the left is reported.
        for (char edge : touchedEdges(rgba))
            EXPECT_NE(allowed.find(edge), std::string::npos) << path << " is cut off at edge " << edge;
        SDL_FreeSurface(rgba);
    }
}

TEST(AssetPack, HoppingBackdropsRepeatWithoutASeam)
{
    for (const char* path : {"Fun/bg_land.jpg", "Fun/bg_river.jpg"}) {
        SDL_Surface* loaded = IMG_Load((kPack + "/" + path).c_str());
        ASSERT_NE(loaded, nullptr) << path;
        // A JPEG brings no alpha, but the fixed four-byte layout lets the column sums address a
        // channel as column * 4 + c and leave out the alpha byte.
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(rgb, nullptr) << path;
        // Mean difference per colour channel between two columns, top to bottom.
        auto columns = [&](int a, int b) {
            const auto* pixels = static_cast<const uint8_t*>(rgb->pixels);
            double sum = 0;
            for (int y = 0; y < rgb->h; ++y)
                for (int c = 0; c < 3; ++c)
                    sum += std::abs(pixels[y * rgb->pitch + a * 4 + c] - pixels[y * rgb->pitch + b * 4 + c]);
            // The result is on the 0 to 255 scale. If red differs by 2 and green by 1 in every row
            // while blue agrees, the mean is (2 + 1 + 0) / 3 = 1.0, which just misses the limit
            // below.
            return sum / (rgb->h * 3.0);
        };
        // The last column leads into the first as smoothly as any column into its neighbour.
        EXPECT_LT(columns(rgb->w - 1, 0), 1.0) << path;
        SDL_FreeSurface(rgb);
    }
}

namespace {

// Both bounds are inclusive, so a range such as 0 to 0 admits exactly one value.
struct Range {
    const char* key;
    double low, high;
};
// Every key of a particle definition with the values that make sense for it.
constexpr Range kParticleKeys[] = {
    {"maxParticles", 1, 2000},
    {"duration", -1, 60},
    {"emitterType", 0, 0},
    {"particleLifespan", 0.01, 10},
    {"particleLifespanVariance", 0, 10},
    {"angle", -360, 360},
    {"angleVariance", 0, 360},
    {"speed", 0, 2000},
    {"speedVariance", 0, 2000},
    {"gravityx", -5000, 5000},
    {"gravityy", -5000, 5000},
    {"radialAcceleration", -5000, 5000},
    {"radialAccelVariance", 0, 5000},
    {"tangentialAcceleration", -5000, 5000},
    {"tangentialAccelVariance", 0, 5000},
    {"sourcePositionx", -2000, 2000},
    {"sourcePositiony", -2000, 2000},
    {"sourcePositionVariancex", 0, 2000},
    {"sourcePositionVariancey", 0, 2000},
    {"startParticleSize", 0.5, 512},
    {"startParticleSizeVariance", 0, 512},
    {"finishParticleSize", -1, 512},
    {"finishParticleSizeVariance", 0, 512},
    {"startColorRed", 0, 1},
    {"startColorGreen", 0, 1},
    {"startColorBlue", 0, 1},
    {"startColorAlpha", 0, 1},
    {"startColorVarianceRed", 0, 1},
    {"startColorVarianceGreen", 0, 1},
    {"startColorVarianceBlue", 0, 1},
    {"startColorVarianceAlpha", 0, 1},
    {"finishColorRed", 0, 1},
    {"finishColorGreen", 0, 1},
    {"finishColorBlue", 0, 1},
    {"finishColorAlpha", 0, 1},
    {"finishColorVarianceRed", 0, 1},
    {"finishColorVarianceGreen", 0, 1},
    {"finishColorVarianceBlue", 0, 1},
    {"finishColorVarianceAlpha", 0, 1},
    {"rotationStart", -720, 720},
    {"rotationStartVariance", 0, 720},
    {"rotationEnd", -720, 720},
    {"rotationEndVariance", 0, 720},
};
constexpr int kBlendFactors[] = {0, 1, 0x300, 0x301, 0x302, 0x303, 0x304, 0x305, 0x306, 0x307};

// Accepts real and integer nodes alike, since a whole number may be written either way. A missing
// key or a node of another type, such as a string holding digits, gives nullopt.
std::optional<double> number(plist_t dict, const char* key)
{
    plist_t node = plist_dict_get_item(dict, key);
    if (!node)
        return std::nullopt;
    if (plist_get_node_type(node) == PLIST_REAL) {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    if (plist_get_node_type(node) == PLIST_UINT) {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // libplist hands integers over as unsigned. Going through int64_t turns 2^64 - 1 back into
        // -1, which a duration may legitimately be.
        return double(int64_t(value));
    }
    return std::nullopt;
}

// A missing key and a node that is not a string look the same to the caller: both give an empty
// string.
std::string text(plist_t dict, const char* key)
{
    plist_t node = plist_dict_get_item(dict, key);
    char* value = nullptr;
    if (node && plist_get_node_type(node) == PLIST_STRING)
        plist_get_string_val(node, &value);
    std::string result = value ? value : "";
    // libplist allocates the string for the caller, so it is freed once copied into the result.
    // When nothing was read the pointer is null and free does nothing.
    free(value);
    return result;
}

} // namespace

TEST(AssetPack, ParticlePlistsAreCompleteDefinitionsWithTheirTexture)
{
    const auto plists = manifestEnding({".plist"});
    ASSERT_EQ(plists.size(), 3u);
    for (const auto& path : plists) {
        const std::string xml = readBytes(kPack + "/" + path);
        plist_t root = nullptr;
        plist_from_xml(xml.data(), uint32_t(xml.size()), &root);
        // The parser's return value is not looked at; root starts as null and stays so when no
        // document could be built.
        ASSERT_NE(root, nullptr) << path << " does not parse";
        ASSERT_EQ(plist_get_node_type(root), PLIST_DICT) << path;
        for (const auto& range : kParticleKeys) {
            const auto value = number(root, range.key);
            // The assertion ends the test at the first missing key, so code after this loop may
            // count on each key in the table being there.
            ASSERT_TRUE(value) << path << ": no number for " << range.key;
            EXPECT_GE(*value, range.low) << path << ": " << range.key;
            EXPECT_LE(*value, range.high) << path << ": " << range.key;
        }
        // Dereferenced without a check because "duration" is one of the keys asserted above.
        const double duration = *number(root, "duration");
        // Tighter than the table's range of -1 to 60: 0 and -0.5 lie within that range but are
        // refused here. Only -1 may stand for a burst without an end.
        EXPECT_TRUE(duration == -1 || duration > 0) << path << ": duration " << duration;
        for (const char* key : {"blendFuncSource", "blendFuncDestination"}) {
            const int factor = int(number(root, key).value_or(-2));
            EXPECT_NE(std::find(std::begin(kBlendFactors), std::end(kBlendFactors), factor), std::end(kBlendFactors))
                << path << ": " << key << " " << factor;
        }
        EXPECT_TRUE(endsWith(text(root, "textureFileName"), ".png")) << path;

        // Two layers come off in turn, base64 and then gzip. If the first fails, gunzip gets too
        // few bytes for a gzip stream and refuses as well, so one assertion covers both.
        const auto png = gunzip(base64Decode(text(root, "textureImageData")).value_or(""));
        ASSERT_TRUE(png) << path << ": textureImageData is not base64 of gzip data";
        // The stream reads directly from the string's memory, so png has to outlive it.
        // IMG_LoadPNG_RW accepts only PNG and leaves the stream open, hence the separate close.
        SDL_RWops* rw = SDL_RWFromConstMem(png->data(), int(png->size()));
        SDL_Surface* texture = IMG_LoadPNG_RW(rw);
        SDL_RWclose(rw);
        ASSERT_NE(texture, nullptr) << path << ": the embedded texture is not a PNG";
        EXPECT_TRUE(SDL_ISPIXELFORMAT_ALPHA(texture->format->format)) << path;
        EXPECT_GE(texture->w, 4) << path;
        SDL_FreeSurface(texture);
        plist_free(root);
    }
}

TEST(AssetPack, StarBurstEndsAndSprayAndDropsGoTheirWay)
{
    struct Expectation {
        const char* path;
        // True when the duration is above 0; a duration of -1 runs until something stops it.
        bool endsByItself;
        double angleLow, angleHigh; // the main direction
    };
    // The first range spans everything the definition test permits, so that effect may point in
    // any direction.
    constexpr Expectation kExpected[] = {
        {"Particle/starBlink.plist", true, -360, 360},
        {"Particle/spray.plist", false, 150, 210},   // to the left
        {"Particle/eyeDrop.plist", false, 250, 290}, // down
    };
    for (const auto& expected : kExpected) {
        const std::string xml = readBytes(kPack + "/" + expected.path);
        plist_t root = nullptr;
        plist_from_xml(xml.data(), uint32_t(xml.size()), &root);
        ASSERT_NE(root, nullptr) << expected.path;
        // A missing duration reads as 0 and so counts as not ending by itself.
        const double duration = number(root, "duration").value_or(0);
        EXPECT_EQ(duration > 0, expected.endsByItself) << expected.path << ": duration " << duration;
        // The fallback of -1000 lies below each lower bound, so a missing angle fails the check.
        const double angle = number(root, "angle").value_or(-1000);
        EXPECT_GE(angle, expected.angleLow) << expected.path;
        EXPECT_LE(angle, expected.angleHigh) << expected.path;
        plist_free(root);
    }
}

namespace {

// The `length` a sound's recipe asks for (Sounds/x.mp3 is made from assets/Sounds/x.recipe).
double recipeLength(const std::string& path)
{
    const std::string stem = path.substr(0, path.rfind('.'));
    // The first line that starts with "length " decides: "length 1.5" gives 1.5 from its eighth
    // character on. A recipe that cannot be opened has no lines and ends in the failure below.
    for (const auto& line : readLines(std::string(MELLIVO_SOURCE_DIR) + "/assets/" + stem + ".recipe"))
        if (line.rfind("length ", 0) == 0)
            return std::stod(line.substr(7));
    // Records the failure without leaving the caller, which goes on with 0 as the expected length.
    ADD_FAILURE() << path << ": its recipe names no length";
    return 0;
}

} // namespace

TEST(AssetPack, SoundsDecodeToAudibleUnclippedAudioOfTheirLength)
{
    const auto sounds = manifestEnding({".mp3", ".m4a"});
    ASSERT_EQ(sounds.size(), 48u);
    for (const auto& path : sounds) {
        const auto sound = decodeSound(kPack + "/" + path);
        ASSERT_TRUE(sound) << path << " does not decode";
        const bool mp3 = endsWith(path, ".mp3");
        // These are FFmpeg's own names for the decoder and the container format, so they depend on
        // which decoder it picks for a codec.
        EXPECT_EQ(sound->codec, mp3 ? "mp3float" : "aac") << path;
        EXPECT_EQ(sound->container, mp3 ? "mp3" : "mov,mp4,m4a,3gp,3g2,mj2") << path;
        if (!mp3) {
            // FFmpeg has one container name for the whole MP4 family, so the file itself is asked:
            // after the four-byte box size come "ftyp" and the brand "M4A ".
            EXPECT_EQ(readBytes(kPack + "/" + path).substr(4, 8), "ftypM4A ") << path << " is not an M4A file";
        }
        // Seconds allowed for an ordinary short effect; the two looping sounds replace these
        // bounds below.
        double low = 0.09, high = 1.6;
        // The leading slash ties the match to the whole file name, so a name like "11_BGM.mp3"
        // would not be taken for the music.
        const bool loops = endsWith(path, "/1_BGM.mp3") || endsWith(path, "/27_beesound.mp3");
        if (endsWith(path, "/1_BGM.mp3"))
            low = 30, high = 90;
        else if (loops)
            low = 0.9, high = 2.1;
        if (loops) {
            // Compares the first channel's outermost samples, which lie between -1 and 1. A larger
            // step between them would be heard as a click at each turn.
            EXPECT_NEAR(sound->last, sound->first, 0.05) << path << ": the loop's end does not meet its start";
            // The encoder's delay and padding are trimmed: no silent gap where the loop turns.
            EXPECT_NEAR(sound->seconds, recipeLength(path), 0.001) << path;
        }
        EXPECT_GE(sound->seconds, low) << path;
        EXPECT_LE(sound->seconds, high) << path;
        // Full scale is 1.0 for both figures. The rms is taken over all channels, the peak is the
        // loudest single sample.
        EXPECT_GT(sound->rms, 0.02) << path << " is nearly silent";
        EXPECT_LT(sound->peak, 0.99) << path << " clips";
    }
}

TEST(AssetPack, FontOpensAndRendersText)
{
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    const std::string path = kPack + "/fonts/Sign Painter's Gothic SmC JL.ttf";
    // The length is given because the bytes contain zeros; without it the string would end at the
    // first one.
    EXPECT_EQ(readBytes(path).substr(0, 4), std::string("\0\1\0\0", 4)) << "not TrueType outlines";
    // A faithful copy of the packaged font that assets/fonts/font.source names.
    const auto source = readLines(std::string(MELLIVO_SOURCE_DIR) + "/assets/fonts/font.source");
    // readLines drops blank and comment lines, so exactly one path must remain. The accesses to
    // source[0] below rely on this.
    ASSERT_EQ(source.size(), 1u);
    EXPECT_EQ(source[0].rfind("/usr/share/fonts/", 0), 0u) << source[0] << " is not from a font package";
    // Needs the font package installed on the machine that runs the test, as the comparison is
    // byte for byte with the installed file.
    EXPECT_EQ(readBytes(path), readBytes(source[0]));
    TTF_Font* font = TTF_OpenFont(path.c_str(), 40);
    ASSERT_NE(font, nullptr) << TTF_GetError();
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, "Dress Room", SDL_Color{0, 0, 0, 255});
    ASSERT_NE(rendered, nullptr) << TTF_GetError();
    // Loose lower bounds: enough to show that glyphs were drawn at 40 points, without fixing exact
    // metrics.
    EXPECT_GT(rendered->w, 100);
    EXPECT_GT(rendered->h, 20);
    // Released in reverse order of creation; the font has to be closed while SDL_ttf is still
    // initialised.
    SDL_FreeSurface(rendered);
    TTF_CloseFont(font);
    TTF_Quit();
}
