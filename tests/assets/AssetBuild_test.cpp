// Runs the asset tool on small source trees made here: resolution order, family tables and their
// errors, placeholders, incremental rebuilds, recipe errors, and the size guide read from the art direction.
#include "LoudnessMeter.h"
#include "PackReader.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace packtest;

namespace {

// Points into the build tree, so the tool has to be built before these tests run.
const std::string kTool = std::string(MELLIVO_BINARY_DIR) + "/tools/assetbuild/assetbuild";

// One finished run of the tool. The status stays -1 when the tool did not exit normally, so a
// crash matches neither the 0 nor the 1 that the tests expect.
struct ToolRun {
    int status = -1;
    std::string out, err;
    // "N built, N unchanged, N placeholders" from the summary line, -1 when absent.
    int count(const std::string& what) const
    {
        // The word goes into the pattern as it is and must follow the number after one space: "9
        // built" gives 9 for "built". The first match in the output counts.
        std::smatch m;
        return std::regex_search(out, m, std::regex("(\\d+) " + what)) ? std::stoi(m[1]) : -1;
    }
};

// A scratch directory that lives as long as the object. The process id in its name keeps test
// processes running side by side apart, and the constructor clears leftovers, so each tree starts
// with nothing but an empty assets folder.
class SourceTree {
public:
    explicit SourceTree(const std::string& name)
        : root_(fs::temp_directory_path() / ("assetbuild-" + name + "-" + std::to_string(getpid())))
    {
        fs::remove_all(root_);
        fs::create_directories(root_ / "assets");
    }
    ~SourceTree() { fs::remove_all(root_); }

    // The path is relative to the root and not to assets, so a test can also overwrite a file in
    // the pack. Missing folders are made, an existing file is replaced, and binary mode keeps the
    // text byte for byte.
    void write(const std::string& path, const std::string& text) const
    {
        fs::create_directories((root_ / path).parent_path());
        std::ofstream(root_ / path, std::ios::binary) << text;
    }
    fs::path pack() const { return root_ / "pack"; }
    fs::path at(const std::string& path) const { return root_ / path; }

    // Runs the tool through the shell and waits for it. std::system hands back no output, so both
    // streams go to files in the tree and are read in afterwards. An empty guide leaves the option
    // out and the tool has to find one itself; the tool parameter lets a test run another
    // executable on the same tree.
    ToolRun build(const std::string& guide = "", const std::string& tool = kTool) const
    {
        // A sanitizer build of the tool checks for leaks, but not in fontconfig's caches.
        std::string command = "LSAN_OPTIONS=suppressions='" + std::string(MELLIVO_SOURCE_DIR) +
                              "/tools/assetbuild/lsan.supp' '" + tool + "' --assets '" + (root_ / "assets").string() +
                              "' --out '" + pack().string() + "' --jobs 2";
        if (!guide.empty())
            command += " --guide '" + guide + "'";
        command += " >'" + (root_ / "out.txt").string() + "' 2>'" + (root_ / "err.txt").string() + "'";
        ToolRun run;
        const int raw = std::system(command.c_str());
        // std::system returns a wait status, not the exit code: on Linux an exit with 1 arrives as
        // 256, and WEXITSTATUS turns it back into 1.
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = readBytes((root_ / "out.txt").string());
        run.err = readBytes((root_ / "err.txt").string());
        return run;
    }

private:
    fs::path root_;
};

// Channels are ints so that -1, which no real channel can have, is able to mark an image that did
// not load.
struct Pixel {
    int r, g, b, a;
};

Pixel pixelAt(const fs::path& file, int x, int y)
{
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded)
        return {-1, -1, -1, -1};
    // PNG and JPEG load in different pixel layouts. RGBA32 puts the bytes in the order r, g, b, a
    // on either endianness, and an image without alpha comes out opaque.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    // Rows may be padded, so the step from row to row is the pitch and not width times 4. With a
    // pitch of 160, pixel (2, 2) lies at byte 2 * 160 + 2 * 4 = 328. x and y must lie inside the
    // image.
    const auto* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
    Pixel pixel{p[0], p[1], p[2], p[3]};
    SDL_FreeSurface(rgba);
    return pixel;
}

// Six steps of tolerance per channel leave room for lossy JPEG and for rounding while drawing.
void expectNear(Pixel actual, Pixel expected, const std::string& what)
{
    EXPECT_NEAR(actual.r, expected.r, 6) << what;
    EXPECT_NEAR(actual.g, expected.g, 6) << what;
    EXPECT_NEAR(actual.b, expected.b, 6) << what;
    EXPECT_NEAR(actual.a, expected.a, 6) << what;
}

// The body goes in unchanged, so {{...}} marks in it reach the tool as template placeholders.
std::string svg(int w, int h, const std::string& body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
           std::to_string(h) + "\">" + body + "</svg>";
}

// A small tree with one source of every kind and two paths without a source.
void writeMixedTree(const SourceTree& tree)
{
    // Nine paths, seven of them with a source below; UI/dialog_bg.png and Sounds/play.m4a are left
    // without one. The counts in the tests rest on these numbers.
    tree.write("assets/manifest.txt",
               "UI/home_play.png\nHome/bg_1.jpg\nDress/maozi/1.png\nDress/maozi/2.png\nUI/dialog_bg.png\n"
               "Sounds/button.mp3\nSounds/play.m4a\nParticle/p.plist\nfonts/The Font.ttf\n");
    tree.write("assets/UI/home_play.svg", svg(40, 30, "<rect x='10' y='5' width='20' height='20' fill='#ff0000'/>"));
    tree.write("assets/Home/bg_1.svg", svg(64, 48, "<rect width='64' height='48' fill='#0000ff'/>"));
    tree.write("assets/Dress/maozi/hat.svg", svg(50, 40, "<rect width='50' height='40' fill='{{colour}}'/>{{mark}}"));
    tree.write("assets/Dress/maozi/spot.svg", "<circle cx='25' cy='20' r='8' fill='{{spot}}'/>{{extra}}");
    tree.write("assets/Dress/maozi/dot.svg", "<rect x='0' y='0' width='4' height='4' fill='{{spot}}'/>");
    // Each row fills the {{...}} marks of its template from the columns of the same name, and a
    // value starting with @ brings in another file. Row 1 puts spot.svg into hat.svg, and spot.svg
    // in turn takes dot.svg through its extra column. Row 2 leaves mark empty, so its spot colour
    // is never drawn.
    tree.write("assets/Dress/maozi/hats.family.tsv",
               "# hats: colour, and a spot that itself includes a corner dot\n"
               "out\ttemplate\tcolour\tmark\tspot\textra\n"
               "\n"
               "Dress/maozi/1.png\that.svg\t#00ff00\t@spot.svg\t#ffffff\t@dot.svg\n"
               "Dress/maozi/2.png\that.svg\t#ff00ff\t\t#000000\t\n");
    tree.write("assets/Sounds/button.recipe", "layer sine freq 1000 hold 0.1\nlength 0.2\n");
    tree.write("assets/Particle/p.plist",
               "<plist version=\"1.0\"><dict><key>textureImageData</key><string>@t.svg</string></dict></plist>\n");
    tree.write("assets/Particle/t.svg", svg(8, 8, "<circle cx='4' cy='4' r='4' fill='#fff'/>"));
    // The font lies outside assets and is reached only through the absolute path in font.source.
    tree.write("fontfile.ttf", "not really a font, copied byte for byte");
    tree.write("assets/fonts/font.source", tree.at("fontfile.ttf").string() + "\n");
    // Also outside assets, so it takes effect only in a build that is given its path.
    tree.write("guide.md", "| UI/dialog_bg.png | a panel | 150 x 150 **fixed** |\n");
}

} // namespace

TEST(AssetBuild, BuildsEveryKindOfSourceAndPlaceholdersForTheRest)
{
    SourceTree tree("mixed");
    writeMixedTree(tree);
    const ToolRun run = tree.build(tree.at("guide.md").string());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // Placeholders count as built too: seven outputs from sources plus two without.
    EXPECT_EQ(run.count("built"), 9) << run.out;
    EXPECT_EQ(run.count("placeholders"), 2) << run.out;
    EXPECT_NE(run.err.find("no source for UI/dialog_bg.png"), std::string::npos) << run.err;
    // The list comes sorted, not in manifest order, where UI/dialog_bg.png stands before
    // Sounds/play.m4a.
    EXPECT_EQ(readLines((tree.pack() / ".placeholders").string()),
              (std::vector<std::string>{"Sounds/play.m4a", "UI/dialog_bg.png"}));

    const fs::path pack = tree.pack();
    // The red rectangle covers x from 10 to 30 and y from 5 to 25, so (20, 15) is inside it and
    // (2, 2) is on the empty ground.
    expectNear(pixelAt(pack / "UI/home_play.png", 20, 15), {255, 0, 0, 255}, "drawing inside");
    expectNear(pixelAt(pack / "UI/home_play.png", 2, 2), {0, 0, 0, 0}, "drawing stays transparent outside");
    expectNear(pixelAt(pack / "Home/bg_1.jpg", 30, 20), {0, 0, 255, 255}, "jpeg");
    // FF D8 opens every JPEG file. SDL_image goes by content, so a PNG stored under this name
    // would still pass the pixel check above.
    EXPECT_EQ(readBytes((pack / "Home/bg_1.jpg").string()).substr(0, 2), "\xff\xd8");
    // Three points, one for each level of nesting: (40, 30) is clear of the circle of radius 8
    // around (25, 20) and shows the template's colour, the centre shows the spot, and (1, 1) lies
    // in the 4 by 4 corner dot.
    expectNear(pixelAt(pack / "Dress/maozi/1.png", 40, 30), {0, 255, 0, 255}, "row 1 colour");
    expectNear(pixelAt(pack / "Dress/maozi/1.png", 25, 20), {255, 255, 255, 255}, "row 1 fragment");
    expectNear(pixelAt(pack / "Dress/maozi/1.png", 1, 1), {255, 255, 255, 255}, "row 1 nested fragment");
    expectNear(pixelAt(pack / "Dress/maozi/2.png", 25, 20), {255, 0, 255, 255}, "row 2 has no spot");

    SDL_Surface* placeholder = IMG_Load((pack / "UI/dialog_bg.png").c_str());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->w, 150) << "size from the guide";
    EXPECT_EQ(placeholder->h, 150);
    SDL_FreeSurface(placeholder);
    expectNear(pixelAt(pack / "UI/dialog_bg.png", 2, 2), {255, 0, 255, 255}, "placeholder checks");

    const auto beep = decodeSound((pack / "Sounds/play.m4a").string());
    // The placeholder sound has to be real AAC and loud enough to hear, not silence.
    ASSERT_TRUE(beep);
    EXPECT_EQ(beep->codec, "aac");
    EXPECT_GT(beep->rms, 0.05);
    const auto tone = decodeSound((pack / "Sounds/button.mp3").string());
    ASSERT_TRUE(tone);
    // The recipe's layer holds for only 0.1 seconds, so 0.2 shows that the length line decides the
    // duration.
    EXPECT_NEAR(tone->seconds, 0.2, 0.01);
    EXPECT_NEAR(assetbuild::LoudnessMeter::measure(tone->samples, tone->sampleRate).integrated, -18.0, 1.0)
        << "an effect is levelled to the effects' loudness";

    EXPECT_EQ(readBytes((pack / "fonts/The Font.ttf").string()), "not really a font, copied byte for byte");
    const std::string plist = readBytes((pack / "Particle/p.plist").string());
    // The plist named its texture as @t.svg; that reference has to be gone from the output.
    EXPECT_EQ(plist.find("@t.svg"), std::string::npos) << "texture left unembedded";
    EXPECT_TRUE(fs::exists(pack / "contact-sheet.png"));
}

TEST(AssetBuild, RebuildsOnlyWhatChanged)
{
    SourceTree tree("incremental");
    writeMixedTree(tree);
    // An assertion, because the counts below mean something only after a complete first build.
    ASSERT_EQ(tree.build().status, 0);

    ToolRun again = tree.build();
    EXPECT_EQ(again.count("built"), 0) << again.out;
    // Unchanged placeholders are counted here as well, hence nine and not seven.
    EXPECT_EQ(again.count("unchanged"), 9) << again.out;

    // The nested fragment is used by row 1 only.
    tree.write("assets/Dress/maozi/dot.svg", "<rect x='0' y='0' width='4' height='4' fill='#123456'/>");
    // Only the fragment changed, two inclusions away from the table row, and exactly one output
    // may follow. The new colour differs from the earlier white, so the pixel shows that the new
    // text was used.
    again = tree.build();
    EXPECT_EQ(again.count("built"), 1) << again.out;
    expectNear(pixelAt(tree.pack() / "Dress/maozi/1.png", 1, 1), {0x12, 0x34, 0x56, 255}, "rebuilt row");

    // An output removed or damaged since is built again.
    fs::remove(tree.pack() / "Home/bg_1.jpg");
    // Writes into the pack itself. No source changed in this step, so the two rebuilds can only
    // come from looking at the outputs: one is missing, the other has the wrong content.
    tree.write("pack/UI/home_play.png", "damaged");
    again = tree.build();
    EXPECT_EQ(again.count("built"), 2) << again.out;
    EXPECT_TRUE(fs::exists(tree.pack() / "Home/bg_1.jpg"));

    // A drawing takes precedence over a family row for the same path.
    tree.write("assets/Dress/maozi/2.svg", svg(10, 10, "<rect width='10' height='10' fill='#000000'/>"));
    // The family row would paint this path magenta, so black at (5, 5) proves that the drawing was
    // used.
    again = tree.build();
    EXPECT_EQ(again.count("built"), 1) << again.out;
    expectNear(pixelAt(tree.pack() / "Dress/maozi/2.png", 5, 5), {0, 0, 0, 255}, "drawing wins");

    // A rebuilt tool may draw or encode differently: everything is made again by it.
    const fs::path rebuiltTool = tree.at("assetbuild-rebuilt");
    fs::copy_file(kTool, rebuiltTool);
    // One extra byte at the end changes the file's content but not how it runs, which stands in
    // for a newly compiled tool.
    std::ofstream(rebuiltTool, std::ios::binary | std::ios::app) << '\n';
    fs::permissions(rebuiltTool, fs::perms::owner_all);
    again = tree.build("", rebuiltTool.string());
    EXPECT_EQ(again.count("unchanged"), 0) << again.out;
    EXPECT_GT(again.count("built"), 0) << again.out;
    // The same copy run again builds nothing, so the full rebuild came from the change of tool and
    // does not repeat with every run.
    EXPECT_EQ(tree.build("", rebuiltTool.string()).count("built"), 0);
}

TEST(AssetBuild, SourceErrorsFailTheBuildNamingFileAndLine)
{
    struct Case {
        const char* what;
        const char* file; // the source written with the error
        const char* text;
        const char* message; // expected in the error output
    };
    const Case kCases[] = {
        {"placeholder without a column", "assets/Dress/t.family.tsv",
         "out\ttemplate\tcolour\nDress/a.png\tbad.svg\t#fff\n", "t.family.tsv:2: placeholder {{nope}}"},
        {"missing template", "assets/Dress/t.family.tsv", "out\ttemplate\nDress/a.png\tgone.svg\n",
         "t.family.tsv:2: template \"gone.svg\" not found"},
        {"missing fragment", "assets/Dress/t.family.tsv",
         "out\ttemplate\tcolour\tnope\n\nDress/a.png\tbad.svg\t#fff\t@gone.svg\n",
         "t.family.tsv:3: fragment \"gone.svg\""},
        {"column count", "assets/Dress/t.family.tsv", "out\ttemplate\tcolour\nDress/a.png\tok.svg\n",
         "t.family.tsv:2: 2 columns, the header has 3"},
        {"fragment including itself", "assets/Dress/t.family.tsv",
         "out\ttemplate\tcolour\tself\nDress/a.png\tloop.svg\t#fff\t@loop.svg\n",
         "t.family.tsv:2: fragment \"loop.svg\" is nested deeper than 8"},
        {"unclosed placeholder", "assets/Dress/t.family.tsv", "out\ttemplate\nDress/a.png\topen.svg\n",
         "t.family.tsv:2: unclosed \"{{\" in template open.svg"},
        {"no out column", "assets/Dress/t.family.tsv", "template\tcolour\nok.svg\t#fff\n",
         "t.family.tsv:1: the header needs"},
        {"unknown wave", "assets/Sounds/s.recipe", "length 0.2\nlayer sawtooth hold 0.1\n",
         "s.recipe:2: unknown wave \"sawtooth\""},
        {"bad note", "assets/Sounds/s.recipe", "voice v sine\nnotes v C5:1 H5:1\n", "s.recipe:2: \"H5\" is not a note"},
        {"undeclared voice", "assets/Sounds/s.recipe", "\nnotes lead C5:1\n", "s.recipe:2: no voice \"lead\""},
        {"bad number", "assets/Sounds/s.recipe", "layer sine hold 0.1 gain loud\n",
         "s.recipe:1: \"gain\" needs a number"},
    };
    // A fresh tree for each case, so a broken source from one cannot spoil the next. The name can
    // be reused because the previous tree is deleted at the end of its turn.
    for (const auto& c : kCases) {
        SourceTree tree("errors");
        // The family cases break Dress/a.png and the recipe cases Sounds/s.mp3; whichever is not
        // under test simply has no source. Dress/b.png has a sound drawing of its own in every
        // case.
        tree.write("assets/manifest.txt", "Dress/a.png\nDress/b.png\nSounds/s.mp3\n");
        tree.write("assets/Dress/bad.svg", svg(10, 10, "<rect width='10' height='10' fill='{{nope}}'/>"));
        tree.write("assets/Dress/ok.svg", svg(10, 10, "<rect width='10' height='10' fill='{{colour}}'/>"));
        // The table sets self to @loop.svg, so this file keeps including itself until the depth
        // limit stops it.
        tree.write("assets/Dress/loop.svg", "{{self}}");
        tree.write("assets/Dress/open.svg", svg(10, 10, "<rect fill='{{colour'/>"));
        tree.write("assets/Dress/b.svg", svg(10, 10, "<rect width='10' height='10' fill='#00f'/>"));
        tree.write(c.file, c.text);
        const ToolRun run = tree.build();
        // Exactly 1, so that a crash, which reads as -1, does not pass for a reported error.
        EXPECT_EQ(run.status, 1) << c.what << "\n" << run.out << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
        // The pack stays complete: the rest is built, the broken path gets a placeholder.
        for (const char* path : {"Dress/a.png", "Dress/b.png", "Sounds/s.mp3"})
            EXPECT_TRUE(fs::exists(tree.pack() / path)) << c.what << ": " << path;
    }
}

TEST(AssetBuild, PlaceholdersTakeTheirSizeFromTheArtDirection)
{
    struct Expected {
        const char* path;
        int width, height;
    };
    // The sizes are written out here and not read from the art direction, so a size changed there
    // has to be changed here as well.
    constexpr Expected kSizes[] = {
        {"UI/loading.png", 1024, 768},     {"UI/music_off.png", 100, 100},        {"Home/mifeng_2.png", 150, 120},
        {"Select/fangzi_3.png", 220, 220}, {"Rescue/jiandao_2.png", 100, 240},    {"Rescue/mifeng_2.png", 720, 640},
        {"Dress/chibang/7.png", 300, 250}, {"Dress/maozi/icon/15.png", 110, 110}, {"Care/Chuangketie/30.png", 160, 80},
        {"Work/color/13.png", 110, 110},   {"Fun/bg_river.jpg", 1024, 768},       {"Work/zihua_4.png", 70, 90},
    };
    SourceTree tree("guide");
    // Built from the table, so the manifest and the expectations cannot drift apart. None of these
    // paths gets a source, so every image checked is a placeholder.
    std::string manifest;
    for (const auto& entry : kSizes)
        manifest += std::string(entry.path) + "\n";
    tree.write("assets/manifest.txt", manifest);
    // The sources' own copy of the art direction, found without --guide.
    tree.write("assets/art-direction.md", readBytes(std::string(MELLIVO_SOURCE_DIR) + "/assets/art-direction.md"));
    const ToolRun run = tree.build();
    // Missing sources alone do not fail a build, in contrast to the broken ones in the test above.
    ASSERT_EQ(run.status, 0) << run.err;
    for (const auto& entry : kSizes) {
        SDL_Surface* surface = IMG_Load((tree.pack() / entry.path).c_str());
        // Stops the test on an image that did not load, since the next lines read through the
        // pointer.
        ASSERT_NE(surface, nullptr) << entry.path;
        EXPECT_EQ(surface->w, entry.width) << entry.path;
        EXPECT_EQ(surface->h, entry.height) << entry.path;
        SDL_FreeSurface(surface);
    }
}
