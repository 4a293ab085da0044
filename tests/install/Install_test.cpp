// What `cmake --install` and the Debian package hold and that the program runs from them: the
// pack found from the program's own prefix, valid desktop entry and metainfo, icons, man page.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Returns an empty folder, wiping whatever was there. Callers in the same run need different
// names, or the second call would delete the first one's files: the installed prefix and the
// folder the program runs in are therefore two scratch folders.
fs::path scratch(const std::string& name)
{
    fs::path dir = fs::path(MELLIVO_BINARY_DIR) / "test-out" / "install" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A status of -1 means that the command could not be started or did not exit normally.
struct Outcome {
    int status = -1;
    std::string output;
};

Outcome run(const std::string& command)
{
    Outcome result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[4096];
    size_t n = 0;
    // The pipe is drained to its end before pclose waits for the command; otherwise a command with
    // much output would block on a full pipe. Appending by length also keeps zero bytes.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.output.append(buffer, n);
    }
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The shell itself looks the name up, so nothing is run. Tests use this to leave out checks whose
// tool is not installed.
bool haveProgram(const std::string& name)
{
    return run("command -v " + name).status == 0;
}

// A file that cannot be opened gives an empty string, so callers have to check that they found
// something in it.
std::string readFile(const fs::path& path)
{
    std::ifstream input(path);
    std::stringstream text;
    text << input.rdbuf();
    return text.str();
}

// Runs the installed program headless from a folder with no asset pack of its own: it must find
// the one of its prefix and draw every picture of the first screens from it.
void expectRunsFromItsPrefix(const fs::path& program, const fs::path& work)
{
    fs::create_directories(work / "data");
    Outcome version = run("'" + program.string() + "' --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(std::regex_search(version.output, std::regex(R"(^mellivo \d+\.\d+)"))) << version.output;

    Outcome game = run("cd '" + work.string() + "' && '" + program.string() +
                       "' --headless --frames 240 --dt 0.05 --data-dir data --storage-dir data");
    EXPECT_EQ(game.status, 0) << game.output;
    // Two steps up from the program is its prefix: /p/bin/mellivo gives /p, so the pack must be
    // reported as /p/share/mellivo.
    fs::path pack = program.parent_path().parent_path() / "share" / "mellivo";
    EXPECT_NE(game.output.find("the asset pack is " + pack.lexically_normal().string()), std::string::npos)
        << game.output;
    // Finding no complaint would also hold for a game that drew nothing, so the check after it
    // makes sure the home scene was reached.
    EXPECT_EQ(game.output.find("cannot load picture"), std::string::npos) << game.output;
    EXPECT_NE(game.output.find("GameController::enterHomeScene"), std::string::npos) << game.output;
}

// Every metainfo screenshot carries the README's caption of the same picture.
void expectReadmeCaptions(const std::string& metainfo)
{
    std::string readme = readFile(fs::path(MELLIVO_SOURCE_DIR) / "README.md");
    std::map<std::string, std::string> captions;
    // Matches a table cell such as "![Home](docs/screens/home.png) The home screen |" and maps
    // home.png to "The home screen". The lazy group leaves out the space before the bar.
    std::regex cell(R"(!\[[^\]]*\]\(docs/screens/([^)]+)\) ([^|]+?) \|)");
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), cell); it != std::sregex_iterator(); ++it) {
        captions[(*it)[1]] = (*it)[2];
    }
    // If the README's table changed shape, the pattern would match nothing; that is caught here
    // and not reported as unknown screenshots further down.
    ASSERT_GT(captions.size(), 5u);
    // Takes the caption and the part of the image address after its last slash. Only white space
    // may stand between the two elements, so a caption is never paired with a later picture.
    std::regex shot(R"(<caption>([^<]*)</caption>\s*<image[^>]*>[^<]*/([^/<]+)</image>)");
    int seen = 0;
    for (auto it = std::sregex_iterator(metainfo.begin(), metainfo.end(), shot); it != std::sregex_iterator(); ++it) {
        ++seen;
        std::string file = (*it)[2];
        // The count comes first because captions[file] would insert an empty caption for an
        // unknown name.
        ASSERT_TRUE(captions.count(file) == 1) << file << " is not a README screenshot";
        EXPECT_EQ((*it)[1].str(), captions[file]) << file;
    }
    // Without a minimum, a metainfo with no screenshots would pass, as the loop would have nothing
    // to compare.
    EXPECT_GE(seen, 4);
}

TEST(Install, APrefixHoldsWhatTheDesktopNeedsAndRunsFromThere)
{
    fs::path prefix = scratch("prefix");
    // Installs from the build tree into an empty prefix, so every file found below was put there
    // by the install rules.
    Outcome install = run("cmake --install '" MELLIVO_BINARY_DIR "' --prefix '" + prefix.string() + "'");
    ASSERT_EQ(install.status, 0) << install.output;

    const char* expected[] = {
        "bin/mellivo",
        "share/mellivo/UI/home_play.png",
        "share/mellivo/Sounds/1_BGM.mp3",
        "share/applications/org.mellivo.Mellivo.desktop",
        "share/metainfo/org.mellivo.Mellivo.metainfo.xml",
        "share/man/man6/mellivo.6",
        "share/icons/hicolor/scalable/apps/mellivo.svg",
    };
    for (const char* file : expected) {
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    }
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        std::string name = std::to_string(size) + "x" + std::to_string(size);
        fs::path icon = prefix / "share/icons/hicolor" / name / "apps/mellivo.png";
        ASSERT_TRUE(fs::is_regular_file(icon)) << icon;
        // The PNG header's own width and height.
        std::ifstream png(icon, std::ios::binary);
        // Zeroed so that a file shorter than 24 bytes reads as size 0 and fails the comparison.
        unsigned char header[24] = {};
        png.read(reinterpret_cast<char*>(header), sizeof header);
        // The signature and the first chunk's length and type fill bytes 0 to 15, so the width
        // starts at 16 and the height at 20, highest byte first. A width of 256 is stored as 0, 0,
        // 1, 0, and 1 << 8 gives 256 back.
        int width = (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
        int height = (header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23];
        EXPECT_EQ(width, size) << icon;
        EXPECT_EQ(height, size) << icon;
    }
    // The asset build's own files stay in the build: the game reads only the pack's folders.
    for (const auto& entry : fs::directory_iterator(prefix / "share/mellivo")) {
        EXPECT_TRUE(entry.is_directory()) << entry.path();
    }
    for (const auto& entry : fs::recursive_directory_iterator(prefix / "share/mellivo")) {
        std::string name = entry.path().filename().string();
        EXPECT_NE(name.front(), '.') << entry.path();
        EXPECT_EQ(name.find("contact-sheet"), std::string::npos) << entry.path();
    }

    // The validators and man are optional: where one is missing only its own check is left out,
    // and the rest of the test still runs.
    if (haveProgram("desktop-file-validate")) {
        Outcome valid =
            run("desktop-file-validate '" + (prefix / "share/applications/org.mellivo.Mellivo.desktop").string() + "'");
        EXPECT_EQ(valid.status, 0) << valid.output;
        EXPECT_EQ(valid.output, "") << "no warnings either";
    }
    fs::path metainfo = prefix / "share/metainfo/org.mellivo.Mellivo.metainfo.xml";
    if (haveProgram("appstreamcli")) {
        Outcome valid = run("appstreamcli validate --no-net '" + metainfo.string() + "'");
        EXPECT_EQ(valid.status, 0) << valid.output;
    }
    expectReadmeCaptions(readFile(metainfo));
    if (haveProgram("man")) {
        // The fixed width keeps the page's line breaks independent of the terminal, and -l reads
        // the given file instead of searching the installed manuals.
        Outcome page = run("MANWIDTH=100 man -l '" + (prefix / "share/man/man6/mellivo.6").string() + "'");
        EXPECT_EQ(page.status, 0) << page.output;
        EXPECT_NE(page.output.find("--kiosk"), std::string::npos) << page.output;
    }

    expectRunsFromItsPrefix(prefix / "bin/mellivo", scratch("prefix-run"));
}

TEST(Install, TheDebianPackageDependsOnWhatTheProgramLoadsAndRunsUnpacked)
{
    // Nothing here can be checked without these tools, so the whole test is skipped, unlike the
    // single checks in the test above.
    if (!haveProgram("cpack") || !haveProgram("dpkg-deb") || !haveProgram("dpkg-shlibdeps")) {
        GTEST_SKIP() << "cpack, dpkg-deb or dpkg-shlibdeps is missing";
    }
    fs::path dir = scratch("deb");
    // The build folder supplies only the configuration; the working files and the finished package
    // both go to the scratch folder, where the loop below looks for the package.
    Outcome pack =
        run("cd '" + dir.string() + "' && cpack -G DEB --config '" MELLIVO_BINARY_DIR "/CPackConfig.cmake' -B '" +
            dir.string() + "' -D 'CPACK_OUTPUT_FILE_PREFIX=" + dir.string() + "'");
    ASSERT_EQ(pack.status, 0) << pack.output;
    fs::path deb;
    // The folder was emptied before packing, so a package found here comes from this run. Only its
    // top level is searched.
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() == ".deb") {
            deb = entry.path();
        }
    }
    ASSERT_FALSE(deb.empty()) << pack.output;

    Outcome depends = run("dpkg-deb -f '" + deb.string() + "' Depends");
    ASSERT_EQ(depends.status, 0) << depends.output;
    // Linked, and opened at the first sound.
    for (const char* library : {"libsdl2-2.0", "libegl1", "libgles2", "libsqlite3", "libavformat", "libavcodec",
                                "libswresample", "libavutil", "libsdl2-mixer-2.0"}) {
        // Names are matched as parts of the list, so a suffix or version after them, as in
        // libavformat followed by a number, does not matter.
        EXPECT_NE(depends.output.find(library), std::string::npos) << library << " in " << depends.output;
    }

    fs::path root = dir / "root";
    // Only unpacks the files, without installing the package, so it needs no administrator rights
    // and leaves the system as it was.
    Outcome unpack = run("dpkg -x '" + deb.string() + "' '" + root.string() + "'");
    ASSERT_EQ(unpack.status, 0) << unpack.output;
    EXPECT_TRUE(fs::is_regular_file(root / "usr/share/applications/org.mellivo.Mellivo.desktop"));
    EXPECT_FALSE(fs::exists(root / "usr/share/mellivo/contact-sheet.png"));
    // Here the prefix is root/usr, so the program must find root/usr/share/mellivo and not a pack
    // at a fixed system path.
    expectRunsFromItsPrefix(root / "usr/bin/mellivo", scratch("deb-run"));
}

} // namespace
