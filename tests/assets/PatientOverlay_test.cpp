// The rescue and care patients carry overlays at fixed points of their pictures, and every tool
// works through a fixed rectangle of its picture: these checks load the built pictures and make
// sure each overlay lands on the bee and each working rectangle sits on the working end.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kOpaque = 128;

// Alpha of a picture, addressed with the origin at the lower left corner, y up, the way the game
// places things on it.
struct Alpha {
    int w = 0;
    int h = 0;
    std::vector<uint8_t> a;
    bool loaded() const { return w > 0 && h > 0; }
    int at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return 0;
        return a[static_cast<size_t>((h - 1 - y) * w + x)];
    }
    bool opaque(int x, int y) const { return at(x, y) >= kOpaque; }
    bool opaqueAt(double x, double y) const
    {
        return opaque(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
    }
};

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

SDL_Surface* loadRgba(const std::string& rel)
{
    const std::string path = std::string(MELLIVO_ASSET_DIR) + "/" + rel;
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw)
        return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    return rgba;
}

Alpha loadAlpha(const std::string& rel)
{
    Alpha out;
    SDL_Surface* s = loadRgba(rel);
    if (!s) {
        ADD_FAILURE() << "picture missing or unreadable: " << rel << " (" << IMG_GetError() << ")";
        return out;
    }
    out.w = s->w;
    out.h = s->h;
    out.a.resize(static_cast<size_t>(s->w * s->h));
    const auto* px = static_cast<const uint8_t*>(s->pixels);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            out.a[static_cast<size_t>(y * s->w + x)] = px[y * s->pitch + x * 4 + 3];
    SDL_FreeSurface(s);
    return out;
}

Rgba pixelAt(const std::string& rel, int x, int y)
{
    Rgba c;
    SDL_Surface* s = loadRgba(rel);
    if (!s) {
        ADD_FAILURE() << "picture missing or unreadable: " << rel;
        return c;
    }
    if (x >= 0 && y >= 0 && x < s->w && y < s->h) {
        const auto* p = static_cast<const uint8_t*>(s->pixels) + (s->h - 1 - y) * s->pitch + x * 4;
        c = {p[0], p[1], p[2], p[3]};
    }
    SDL_FreeSurface(s);
    return c;
}

// An overlay as the patient screens add it: a child of the patient at a point of the patient's
// picture, anchored at its middle, uniformly scaled.
struct OverlayCase {
    const char* patient;
    const char* overlay;
    double x, y, scale;
    double minShareOnBee; // of the overlay's opaque pixels
};

constexpr OverlayCase kOverlays[] = {
    {"Rescue/mifeng_2.png", "Rescue/shui.png", 429, 398, 1.0, 0.9},
    {"Rescue/mifeng_2.png", "Rescue/zhizhuwang.png", 472, 386, 1.0, 0.6},
    {"Rescue/mifeng_2.png", "Rescue/fashao.png", 602, 448, 1.0, 0.9},
    {"Rescue/mifeng_2.png", "Rescue/chongzi.png", 359, 408, 0.8, 0.95},
    {"Rescue/mifeng_2.png", "Rescue/chongzi.png", 340, 317, 0.9, 0.95},
    {"Rescue/mifeng_2.png", "Rescue/chongzi.png", 525, 404, 1.0, 0.95},
    {"Rescue/mifeng_2.png", "Rescue/chongzi.png", 445, 344, 1.1, 0.95},
    {"Rescue/mifeng_2.png", "Rescue/chibangshangkou.png", 457, 505, 1.0, 0.95},
    {"Rescue/mifeng_2.png", "Rescue/hongxuesi.png", 611, 444, 1.0, 0.95},
    {"Care/mifeng_1.png", "Care/ci.png", 358, 424, 0.8, 0.9},
    {"Care/mifeng_1.png", "Care/ci.png", 428, 520, 0.9, 0.9},
    {"Care/mifeng_1.png", "Care/ci.png", 461, 429, 1.0, 0.9},
    {"Care/mifeng_1.png", "Care/shangkou.png", 368, 452, 1.0, 0.95},
    {"Care/mifeng_1.png", "Care/huichen.png", 287, 463, 1.0, 0.9},
    {"Care/mifeng_1.png", "Care/niba.png", 287, 463, 1.0, 0.9},
    {"Care/mifeng_1.png", "Care/xijun_1.png", 264, 461, 0.8, 0.95},
    {"Care/mifeng_1.png", "Care/xijun_2.png", 335, 402, 0.9, 0.95},
    {"Care/mifeng_1.png", "Care/xijun_3.png", 378, 499, 1.0, 0.95},
    {"Care/mifeng_1.png", "Care/xijun_4.png", 436, 426, 1.1, 0.95},
};

struct Placement {
    int opaque = 0;
    int onBee = 0;
    double share() const { return opaque ? double(onBee) / opaque : 0.0; }
};

Placement place(const Alpha& patient, const Alpha& overlay, double x, double y, double scale)
{
    Placement p;
    for (int oy = 0; oy < overlay.h; ++oy)
        for (int ox = 0; ox < overlay.w; ++ox) {
            if (!overlay.opaque(ox, oy))
                continue;
            ++p.opaque;
            const double px = x + (ox + 0.5 - overlay.w / 2.0) * scale;
            const double py = y + (oy + 0.5 - overlay.h / 2.0) * scale;
            if (patient.opaqueAt(px, py))
                ++p.onBee;
        }
    return p;
}

void expectOnBee(const OverlayCase& c)
{
    SCOPED_TRACE(std::string(c.overlay) + " on " + c.patient + " at (" + std::to_string(c.x) + ", " +
                 std::to_string(c.y) + ")");
    const Alpha patient = loadAlpha(c.patient);
    const Alpha overlay = loadAlpha(c.overlay);
    if (!patient.loaded() || !overlay.loaded())
        return;
    EXPECT_TRUE(patient.opaqueAt(c.x, c.y)) << "the overlay's centre is not over the bee";
    const Placement p = place(patient, overlay, c.x, c.y, c.scale);
    ASSERT_GT(p.opaque, 0) << "the overlay has no opaque pixels";
    EXPECT_GE(p.share(), c.minShareOnBee) << p.onBee << " of " << p.opaque << " opaque pixels lie on the bee";
    // Overlays are cut out: nothing opaque in their corners.
    EXPECT_FALSE(overlay.opaque(0, 0) || overlay.opaque(overlay.w - 1, 0) || overlay.opaque(0, overlay.h - 1) ||
                 overlay.opaque(overlay.w - 1, overlay.h - 1))
        << "the overlay is not transparent around its drawing";
}

TEST(PatientOverlay, OverlaysLieOnTheBee)
{
    for (const OverlayCase& c : kOverlays)
        expectOnBee(c);
}

TEST(PatientOverlay, EveryBandAidCoversTheWoundOnTheBee)
{
    const Alpha wound = loadAlpha("Care/shangkou.png");
    for (int i = 1; i <= 30; ++i) {
        const std::string name = "Care/Chuangketie/" + std::to_string(i) + ".png";
        const OverlayCase c{"Care/mifeng_1.png", name.c_str(), 368, 452, 1.0, 0.95};
        expectOnBee(c);
        const Alpha aid = loadAlpha(name);
        if (!aid.loaded() || !wound.loaded())
            continue;
        // The band-aid must hide the wound beneath it: the wound's opaque pixels lie under it.
        const Placement hidden = place(aid, wound, aid.w / 2.0, aid.h / 2.0, 1.0);
        EXPECT_GE(hidden.share(), 0.9) << name << " leaves the wound showing";
    }
}

TEST(PatientOverlay, SickAndHealthyRescueBeeShareOneOutline)
{
    const Alpha sick = loadAlpha("Rescue/mifeng_2.png");
    const Alpha well = loadAlpha("Rescue/mifeng_1.png");
    if (!sick.loaded() || !well.loaded())
        return;
    ASSERT_EQ(sick.w, 720);
    ASSERT_EQ(sick.h, 640);
    ASSERT_EQ(well.w, 720);
    ASSERT_EQ(well.h, 640);
    int both = 0, either = 0;
    for (int y = 0; y < sick.h; ++y)
        for (int x = 0; x < sick.w; ++x) {
            const bool s = sick.opaque(x, y), w = well.opaque(x, y);
            both += s && w;
            either += s || w;
        }
    ASSERT_GT(either, 0);
    EXPECT_GE(double(both) / either, 0.95) << "the healthy bee does not replace the sick one in place";
    // The same belly point must look clearly different: pale when sick, bright when healthy.
    const Rgba s = pixelAt("Rescue/mifeng_2.png", 400, 330);
    const Rgba w = pixelAt("Rescue/mifeng_1.png", 400, 330);
    EXPECT_GE(std::abs(s.r - w.r) + std::abs(s.g - w.g) + std::abs(s.b - w.b), 60);
}

// Pictures that replace each other on one sprite (animation frames, the moving picture, the healed
// bee) must have one size, or the drawing jumps against the sprite's anchor when they swap.
TEST(PatientOverlay, SwappedPicturesShareOneSize)
{
    const std::vector<std::vector<const char*>> groups = {
        {"Rescue/mifeng_2.png", "Rescue/mifeng_1.png"},
        {"Rescue/bee_1.png", "Rescue/bee_2.png", "Rescue/bee_3.png"},
        {"Rescue/jiandao_1.png", "Rescue/jiandao_2.png"},
        {"Rescue/jiazi_1.png", "Rescue/jiazi_2.png", "Care/jiazi_1.png"},
        {"Rescue/yanyaoshui_1.png", "Rescue/yanyaoshui_2.png"},
    };
    for (const auto& group : groups) {
        const Alpha first = loadAlpha(group.front());
        for (const char* name : group) {
            const Alpha other = loadAlpha(name);
            if (!first.loaded() || !other.loaded())
                continue;
            EXPECT_EQ(other.w, first.w) << name << " against " << group.front();
            EXPECT_EQ(other.h, first.h) << name << " against " << group.front();
        }
    }
}

// A tool's working rectangle, in the tool picture's own coordinates (origin lower left).
enum class End { Inside, Below, Left };
struct ToolCase {
    const char* tool;
    double x, y, w, h;
    End end;
    double minOpaqueShare; // of the rectangle, for tools that work inside their picture
};

constexpr ToolCase kTools[] = {
    {"Rescue/zhijin.png", 26, 34, 140, 120, End::Inside, 0.8},
    {"Rescue/jiandao_1.png", 33, 206, 30, 30, End::Inside, 0.25},
    {"Rescue/jiandao_2.png", 33, 206, 30, 30, End::Inside, 0.25},
    {"Rescue/bingdai.png", 46, 47, 70, 80, End::Inside, 0.9},
    {"Rescue/jiazi_1.png", 0, 60, 15, 15, End::Inside, 0.25},
    {"Rescue/jiazi_2.png", 0, 60, 15, 15, End::Inside, 0.25},
    {"Care/jiazi_1.png", 0, 60, 15, 15, End::Inside, 0.25},
    {"Rescue/yaogao.png", 4, 266, 5, 5, End::Inside, 0.5},
    {"Rescue/yanyaoshui_1.png", 0, -100, 20, 20, End::Below, 0},
    {"Rescue/yanyaoshui_2.png", 0, -100, 20, 20, End::Below, 0},
    {"Care/saohui.png", 26, 190, 80, 160, End::Inside, 0.6},
    {"Care/penwu.png", -95, 222, 50, 50, End::Left, 0},
};

void expectWorkingEnd(const ToolCase& c)
{
    SCOPED_TRACE(c.tool);
    const Alpha t = loadAlpha(c.tool);
    if (!t.loaded())
        return;
    if (c.end == End::Inside) {
        int opaque = 0, all = 0;
        for (int y = int(c.y); y < int(c.y + c.h); ++y)
            for (int x = int(c.x); x < int(c.x + c.w); ++x) {
                ++all;
                opaque += t.opaque(x, y);
            }
        EXPECT_GE(double(opaque) / all, c.minOpaqueShare) << "the working rectangle is not on the tool";
        return;
    }
    // The work happens outside the picture (a drop falls, a spray flies): the end of the tool that
    // points at the rectangle must be at the picture's edge and in line with the rectangle.
    int lo = -1, hi = -1, edge = -1;
    if (c.end == End::Below) {
        for (int y = 0; y < t.h && edge < 0; ++y)
            for (int x = 0; x < t.w; ++x)
                if (t.opaque(x, y)) {
                    edge = y;
                    if (lo < 0)
                        lo = x;
                    hi = x;
                }
        ASSERT_GE(edge, 0) << "the tool has no opaque pixels";
        EXPECT_LE(edge, 8) << "the tip is not at the bottom edge";
        EXPECT_GE(lo, c.x);
        EXPECT_LE(hi, c.x + c.w) << "the tip is not above the place the drop falls";
        return;
    }
    for (int x = 0; x < t.w && edge < 0; ++x)
        for (int y = 0; y < t.h; ++y)
            if (t.opaque(x, y)) {
                edge = x;
                if (lo < 0)
                    lo = y;
                hi = y;
            }
    ASSERT_GE(edge, 0) << "the tool has no opaque pixels";
    EXPECT_LE(edge, 12) << "the nozzle is not at the left edge";
    EXPECT_GE(lo, c.y);
    EXPECT_LE(hi, c.y + c.h) << "the nozzle does not point at the spray's rectangle";
}

TEST(PatientOverlay, ToolWorkingAreasSitOnTheWorkingEnd)
{
    for (const ToolCase& c : kTools)
        expectWorkingEnd(c);
}

} // namespace
