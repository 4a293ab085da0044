// Runs the real executable headless on small scripts: exit codes, messages and screenshots.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

extern "C" {
#include <libavutil/avutil.h>
}

namespace {
namespace fs = std::filesystem;

// The fixture gives each test its own scratch folder and one way to start the program. SetUp
// empties the folder once per test, not once per run, so several runs in one test share its data
// and storage folders. Each run overwrites output.txt and m_output, so a test must check one run's
// output before it starts the next.
class HeadlessRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite and test name together make the folder unique, as in
        // "HeadlessRun.BadCommandLinesExitWithTwo", so tests running at the same time do not touch
        // each other's files. The folder is emptied before the test and not after it, which leaves
        // the output and pictures of a failed test on disk to look at.
        m_dir = fs::path(MELLIVO_BINARY_DIR) / "test-out" / "hosts" /
                (std::string(info->test_suite_name()) + "." + info->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }

    // Runs mellivo in the scratch folder with the given options; returns its exit code.
    int run(const std::string& options, const std::string& environment = "")
    {
        // The cd makes relative paths, such as the out/ folder of the pictures, land in the
        // scratch folder. The environment text stands directly before the program's name, so a
        // caller must end it with a space. The options come after the two default folders, and a
        // test that passes its own --data-dir or --storage-dir relies on the later one winning.
        // 2>&1 has to follow the file redirection, or stderr would go to the test's own output
        // instead of the file.
        std::string command = "cd '" + m_dir.string() + "' && " + environment +
                              "'" MELLIVO_BINARY_DIR "/mellivo' --data-dir '" + (m_dir / "data").string() +
                              "' --storage-dir '" + (m_dir / "storage").string() + "' " + options + " >'" +
                              (m_dir / "output.txt").string() + "' 2>&1";
        // This blocks until the program has ended, so output.txt is complete when it is read
        // below.
        int status = std::system(command.c_str());
        std::ifstream output(m_dir / "output.txt");
        std::stringstream text;
        text << output.rdbuf();
        m_output = text.str();
        // std::system returns a wait status, not an exit code: on Linux an exit with 2 arrives as
        // 512. If the shell itself did not exit normally, the result is -1, a value no test
        // expects.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Every call writes the same script.txt, so a test has to run one script before it writes the
    // next. The fixed name also matters to the tests that look for messages such as
    // "script.txt:3:".
    std::string writeScript(const std::string& text)
    {
        fs::path path = m_dir / "script.txt";
        // The stream is a temporary that closes at the end of this statement, so the whole text is
        // on disk before a run can read it.
        std::ofstream(path) << text;
        return path.string();
    }

    fs::path m_dir;
    // Standard output and standard error of the latest run, mixed in the order they were written
    // to the file.
    std::string m_output;
};

// A decoded screenshot, RGBA, rows from the top.
struct Picture {
    int width = 0;
    int height = 0;
    // Holds width * height * 4 bytes with no padding between rows, which the index sums below
    // depend on.
    std::vector<uint8_t> rgba;

    // The colour at a layout point (y up), one pixel a point.
    std::array<int, 3> at(int x, int y) const
    {
        // Rows are stored from the top while y counts from the bottom, so y is flipped. In a
        // 1024x768 picture, at(300, 600) reads row 768 - 1 - 600 = 167 and byte (167 * 1024 + 300)
        // * 4 = 685232. The caller keeps x within 0..width - 1 and y within 0..height - 1.
        size_t i = (static_cast<size_t>(height - 1 - y) * width + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    // Distinct colours on a coarse grid: a blank or placeholder screen has very few.
    size_t colourCount() const
    {
        // Sampling every 8th pixel both ways looks at 128 * 96 = 12288 points of a 1024x768
        // picture. The set counts a repeated colour once.
        std::set<uint32_t> colours;
        for (int y = 0; y < height; y += 8) {
            for (int x = 0; x < width; x += 8) {
                const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
                // Red, green and blue are packed into one 24-bit key. Alpha is left out, so pixels
                // that differ only in alpha count as the same colour.
                colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            }
        }
        return colours.size();
    }
    double brightness() const
    {
        // The mean of all red, green and blue values, from 0 for black to 255 for white. The
        // divisor is the number of pixels times three, since alpha is not summed. It needs a
        // loaded picture: with no pixels the division is 0 / 0.
        double sum = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
        }
        return sum / (rgba.size() / 4 * 3);
    }
};

bool loadPicture(const fs::path& path, Picture& out)
{
    // Reads both the PNG screenshots and the JPEG photo, as the library recognises the format
    // itself. On any failure the function returns false before it touches out.
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) {
        return false;
    }
    // Whatever layout the file decodes to, this one puts the bytes in memory as R, G, B, A on any
    // byte order, which Picture's methods count on.
    SDL_Surface* picture = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    // The conversion made a separate surface, so the first one can go at once, before the check
    // that may return early.
    SDL_FreeSurface(loaded);
    if (picture == nullptr) {
        return false;
    }
    out.width = picture->w;
    out.height = picture->h;
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y) {
        // A surface's rows may be padded, so pitch can be larger than width * 4. Copying row by
        // row drops the padding; one copy of the whole block would shear the picture.
        std::memcpy(&out.rgba[static_cast<size_t>(y) * out.width * 4],
                    static_cast<const uint8_t*>(picture->pixels) + y * picture->pitch, out.width * 4);
    }
    SDL_FreeSurface(picture);
    return true;
}

int distance(const std::array<int, 3>& a, const std::array<int, 3>& b)
{
    // The differences of the three channels are summed, giving 0 for equal colours and at most 3 *
    // 255 = 765. For example (10, 20, 30) and (20, 10, 60) are 10 + 10 + 30 = 50 apart. The tests
    // take small limits such as 30 or 40 for "the same" and 60 or more for "different".
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

TEST_F(HeadlessRun, SplashHomeQuitQuestionCancelAndPlay)
{
    // An ASSERT, because after a failed run there may be no pictures and the checks below would
    // only repeat the failure.
    ASSERT_EQ(run("--headless --script '" MELLIVO_SOURCE_DIR "/tests/hosts/data/home_walk.txt'"), 0) << m_output;
    const char* names[] = {"1_splash", "2_home", "3_quit_question", "4_home_after_cancel", "5_play"};
    std::map<std::string, Picture> shots;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Picture& picture = shots[name];
        ASSERT_TRUE(loadPicture(m_dir / "out" / (std::string(name) + ".png"), picture)) << IMG_GetError();
        EXPECT_EQ(picture.width, 1024);
        EXPECT_EQ(picture.height, 768);
        EXPECT_GT(picture.colourCount(), 40u) << "the screenshot shows no real art";
    }
    // The home screen is not the splash; the question dims it; after Cancel, and after the
    // GL context was lost and rebuilt, the home screen is back as it was.
    EXPECT_GT(distance(shots["1_splash"].at(300, 600), shots["2_home"].at(300, 600)), 60);
    // The limits are relative, so they do not depend on the art's own brightness: with a home
    // screen averaging 150, the question must stay below 120 and the home screen after Cancel must
    // be above 135.
    EXPECT_LT(shots["3_quit_question"].brightness(), shots["2_home"].brightness() * 0.8);
    EXPECT_LT(distance(shots["2_home"].at(900, 700), shots["4_home_after_cancel"].at(900, 700)), 30);
    EXPECT_GT(shots["4_home_after_cancel"].brightness(), shots["2_home"].brightness() * 0.9);
}

TEST_F(HeadlessRun, MapPhotoThenStartOverLeadsHome)
{
    fs::create_directories(m_dir / "storage");
    ASSERT_EQ(run("--headless --script '" MELLIVO_SOURCE_DIR "/tests/hosts/data/map_walk.txt'"), 0) << m_output;
    const char* names[] = {"1_map", "2_photo_saved", "3_start_over", "4_home_again"};
    std::map<std::string, Picture> shots;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(loadPicture(m_dir / "out" / (std::string(name) + ".png"), shots[name])) << IMG_GetError();
        EXPECT_GT(shots[name].colourCount(), 40u) << "the screenshot shows no real art";
    }
    std::vector<fs::path> photos;
    // Iterating a folder that does not exist throws, which gtest reports as a failure, so a run
    // that saved nothing cannot pass unnoticed. Every entry is collected, whatever its type, so a
    // stray extra file fails the count too.
    for (const auto& entry : fs::directory_iterator(m_dir / "storage" / "Mellivo")) {
        photos.push_back(entry.path());
    }
    ASSERT_EQ(photos.size(), 1u) << "one photo in the album";
    EXPECT_EQ(photos[0].extension(), ".jpg");
    Picture photo;
    ASSERT_TRUE(loadPicture(photos[0], photo)) << IMG_GetError();
    // The size must match exactly before colours are compared, because the same layout points are
    // looked up in both pictures.
    ASSERT_EQ(photo.width, 1024);
    ASSERT_EQ(photo.height, 768);
    const Picture& map = shots["1_map"];
    // The landscape as the screen showed it, the home button (orange on screen) left out.
    EXPECT_LT(distance(photo.at(700, 60), map.at(700, 60)), 40);
    // JPEG is lossy, so the colours are compared with a tolerance and not for equality.
    EXPECT_LT(distance(photo.at(60, 60), map.at(60, 60)), 40);
    EXPECT_LT(distance(photo.at(1000, 740), map.at(1000, 740)), 40);
    // This point lies on the home button, so here the photo has to differ from the screen.
    EXPECT_GT(distance(photo.at(62, 706), map.at(62, 706)), 80);
    // The messages dim the map; home comes back bright.
    EXPECT_LT(shots["2_photo_saved"].brightness(), map.brightness() * 0.8);
    EXPECT_LT(shots["3_start_over"].brightness(), map.brightness() * 0.8);
    EXPECT_GT(distance(shots["4_home_again"].at(300, 600), map.at(300, 600)), 60);
}

TEST_F(HeadlessRun, RelativeFoldersAreTakenFromTheWorkingDirectory)
{
    fs::create_directories(m_dir / "album-here");
    std::string script = writeScript("wait 4.5\ntap 512 384\nwait 3\nexpect-scene GameSelectLayer\ntap 172 706\n");
    // These folders come after the absolute ones that run() passes and must replace them. The
    // script's path is absolute, so it does not depend on the working directory. With a step of
    // 0.1 s, the wait of 4.5 s takes about 45 frames instead of 270. Only album-here was created
    // beforehand; the data folder has to be made by the program.
    ASSERT_EQ(run("--dt 0.1 --data-dir data-here --storage-dir album-here --headless --script '" + script + "'"), 0)
        << m_output;
    size_t inAlbum = 0;
    for (const auto& entry : fs::directory_iterator(m_dir / "album-here" / "Mellivo")) {
        inAlbum += entry.path().extension() == ".jpg" ? 1 : 0;
    }
    EXPECT_EQ(inAlbum, 1u) << m_output;
    EXPECT_TRUE(fs::exists(m_dir / "data-here" / "UserDefault.sqlite"));
}

TEST_F(HeadlessRun, ExitCodesTellWhatWentWrong)
{
    // The exit code separates three outcomes: 0 when the script ran through, 1 when an expectation
    // or probe failed, and 2 when a line could not be read or a touch or measure command came out
    // of turn.
    struct Case {
        const char* script;
        int code;
        const char* inOutput;
    };
    const Case cases[] = {
        {"wait 0.1\nexpect-scene LoadingScene\n", 0, ""},
        {"wait 0.1\n\nexpect-scene HomeScene\n", 1,
         "script.txt:3: expect-scene: expected HomeScene, the running scene's main layer is LoadingScene"},
        {"# none\nexpect-log \"never written\"\n", 1, "script.txt:2: expect-log: \"never written\" is in none of the"},
        {"tap 1 2\nexpect-no-log \"GameLayerBase::onEnter\"\n", 1,
         "script.txt:2: expect-no-log: \"GameLayerBase::onEnter\" was logged"},
        {"wait 0.1\nwiggle 3\nwait 100\n", 2, "script.txt:2: unknown command \"wiggle\""},
        {"wait 1\ntap 1\n", 2, "script.txt:2: wrong number of arguments"},
        {"move 4 10 10\n", 2, "script.txt:1: move: touch 4 is not down"},
        {"down 1 10 10\ndown 1 10 10\n", 2, "script.txt:2: down: touch 1 is already down"},
        {"measure splash\nwait 0.2\nend-measure\n", 0, "measure splash: 12 frames, "},
        {"measure splash\nwait 0.1\n", 0, "measure splash: 6 frames, "},
        {"end-measure\n", 2, "script.txt:1: end-measure: nothing is being measured"},
        {"measure a\nmeasure b\n", 2, "script.txt:2: measure: \"a\" is still being measured"},
        // Probes print the game's state as it is now.
        {"wait 0.1\nprobe scene-entered\nprobe switch-count\n", 0,
         "probe scene-entered = enterLoadingScene\nprobe switch-count = 1\n"},
        {"wait 4.6\nback\nwait 0.6\nprobe pause-count\nprobe hop-safe-rows\n", 0,
         "probe pause-count = 1\nprobe hop-safe-rows = \n"},
        {"probe nothing-here\n", 1, "script.txt:1: probe: no probe named nothing-here"},
        {"wait 0.1\nexpect-probe scene-entered enterLoadingScene\nexpect-probe hop-safe-rows \"\"\n", 0, ""},
        {"wait 0.1\nexpect-probe switch-count 2\n", 1,
         "script.txt:2: expect-probe: switch-count reads \"1\", expected \"2\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::string script = writeScript(c.script);
        // EXPECT lets the remaining cases run after a failure; the trace above names the script at
        // fault.
        EXPECT_EQ(run("--headless --script '" + script + "'"), c.code) << m_output;
        EXPECT_NE(m_output.find(c.inOutput), std::string::npos) << m_output;
    }
}

TEST_F(HeadlessRun, HintsOffForOneRunShowNoHandOnTheHomeScreen)
{
    // The home screen settles at about 4.3 s; the hand comes 6 s after.
    const std::string script = writeScript("wait 11\nexpect-scene HomeScene\n");
    // The hand is due at about 4.3 + 6 = 10.3 s, so a wait of 11 s is just long enough. This first
    // run proves that the log line appears by default; without it, the second run's check for its
    // absence would also pass if the message were reworded.
    ASSERT_EQ(run("--dt 0.05 --size 320x240 --headless --script '" + script + "'"), 0) << m_output;
    EXPECT_NE(m_output.find("IdleHint::show"), std::string::npos) << "hints are on by default";
    ASSERT_EQ(run("--dt 0.05 --size 320x240 --hints=off --headless --script '" + script + "'"), 0) << m_output;
    EXPECT_EQ(m_output.find("IdleHint::show"), std::string::npos) << m_output;
}

TEST_F(HeadlessRun, AnAnchoredTapFindsTheCentredPlayButtonOnAWideScreen)
{
    // At 16:9 the layout space is wider and taller than the 4:3 design, so the design's centre
    // point misses the play button; the visible rectangle's centre finds it.
    const std::string fixed =
        writeScript("wait 4.5\nexpect-scene HomeScene\ntap 512 384\nwait 3\nexpect-scene HomeScene\n");
    // This run has to come before the anchored script is written, because both use the same file.
    ASSERT_EQ(run("--dt 0.05 --size 640x360 --headless --script '" + fixed + "'"), 0) << m_output;
    const std::string anchored =
        writeScript("wait 4.5\nexpect-scene HomeScene\ntap @centre @centre\nwait 3\nexpect-scene GameSelectLayer\n");
    ASSERT_EQ(run("--dt 0.05 --size 640x360 --headless --script '" + anchored + "'"), 0) << m_output;
    // The same script at 4:3 shows that the anchors do not depend on the screen's shape.
    ASSERT_EQ(run("--dt 0.05 --size 320x240 --headless --script '" + anchored + "'"), 0) << m_output;
}

TEST_F(HeadlessRun, ScaledOffsetsFindTheHoppingStonesOnAWideScreen)
{
    // The stones' grid is drawn at the layout scale around the centre (4/3 at 16:9): the last
    // column, 341 points right of the centre on a 4:3 screen, stands 455 points right here.
    const std::string toTheStones = "seed 7\nwait 5\ntap @centre @centre\nwait 5\nseed 41\n"
                                    "tap @centre-279 @centre-181\nwait 1.5\nseed 8\nwait 2\n"
                                    "expect-scene LandGameLayer\n";
    struct Case {
        const char* tap;
        const char* hopped; // the bee's hop logs this
    };
    // Both cases aim at the same stone. At a scale of 4/3 the plain offset of 341 falls about 114
    // points short of the column, so no hop may be logged; with the s suffix the offsets become
    // about 455 and -85 and the bee must hop.
    const Case cases[] = {
        {"tap @centre+341 @centre-64\nwait 0.9\n", "expect-no-log runJumpFrameAnimation\n"},
        {"tap @centre+341s @centre-64s\nwait 0.9\n", "expect-log runJumpFrameAnimation\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tap);
        // The parts are simply joined, so each must end in a newline or two commands would merge
        // into one line.
        const std::string script = writeScript(toTheStones + c.tap + c.hopped);
        EXPECT_EQ(run("--size 640x360 --headless --script '" + script + "'"), 0) << m_output;
    }
}

TEST_F(HeadlessRun, BadCommandLinesExitWithTwo)
{
    // In order: an unknown option, headless with nothing to run, a script file that does not
    // exist, and a size without a height.
    const char* cases[] = {"--headless --bogus", "--headless", "--headless --script missing.txt", "--size 10"};
    for (const char* options : cases) {
        SCOPED_TRACE(options);
        EXPECT_EQ(run(options), 2) << m_output;
    }
    EXPECT_EQ(run("--help"), 0);
    EXPECT_NE(m_output.find("usage: mellivo"), std::string::npos);
}

TEST_F(HeadlessRun, FramesWithoutAScriptRunAndExit)
{
    EXPECT_EQ(run("--headless --size 320x240 --frames 3"), 0) << m_output;
    EXPECT_NE(m_output.find("GameLayerBase::onEnter"), std::string::npos) << m_output;
}

TEST_F(HeadlessRun, BenchTellsWhenTheFirstFrameIsDoneAndThePeakMemory)
{
    // The time is taken before the program starts and from the wall clock, which both processes
    // share; the printed time is compared with it as seconds of the same clock.
    timespec before{};
    clock_gettime(CLOCK_REALTIME, &before);
    ASSERT_EQ(run("--headless --bench --size 320x240 --frames 2"), 0) << m_output;
    double done = 0;
    long peak = 0;
    size_t first = m_output.find("bench: first frame done at ");
    ASSERT_NE(first, std::string::npos) << m_output;
    // sscanf returns how many values it stored, so 1 means the number was read. The unit after it
    // does not affect that count.
    ASSERT_EQ(std::sscanf(m_output.c_str() + first, "bench: first frame done at %lf s", &done), 1);
    EXPECT_GT(done, static_cast<double>(before.tv_sec));
    size_t memory = m_output.find("bench: peak memory ");
    ASSERT_NE(memory, std::string::npos) << m_output;
    ASSERT_EQ(std::sscanf(m_output.c_str() + memory, "bench: peak memory %ld kB", &peak), 1);
    EXPECT_GT(peak, 1000);
    EXPECT_EQ(run("--bench --frames 2"), 2) << "a window runs no fixed count of frames";
}

// The sound libraries are opened at the first sound; when one cannot be, the game says so once
// and plays on in silence.
TEST_F(HeadlessRun, WithoutItsSoundLibrariesTheGameSaysWhyAndPlaysOnSilently)
{
    // A library to break, the message that must appear exactly once, and optionally a second
    // message that must appear at least once.
    struct Case {
        std::string library;
        std::string said; // logged once
        const char* alsoSaid;
    };
    // The name is built from the major version of the headers the test was compiled with, so it
    // follows an upgrade of the library.
    const std::string utility = "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
    const Case cases[] = {
        {utility, "SoundDecoder: cannot load " + utility, "AudioEngine: cannot decode Sounds/1_BGM.mp3"},
        {"libSDL2_mixer-2.0.so.0", "AudioEngine: cannot load libSDL2_mixer-2.0.so.0", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        const fs::path broken = m_dir / "broken-libraries";
        // Emptied for every case, so that only one library is broken at a time.
        fs::remove_all(broken);
        fs::create_directories(broken);
        // The file has the library's name but is no shared object. The loader searches
        // LD_LIBRARY_PATH before the system folders, so it meets this file first and the load
        // fails.
        std::ofstream(broken / c.library) << "not a library";
        std::string script = writeScript("wait 4.6\nexpect-scene HomeScene\n");
        EXPECT_EQ(run("--headless --script '" + script + "'", "LD_LIBRARY_PATH='" + broken.string() + "' "), 0)
            << m_output;
        const size_t said = m_output.find(c.said);
        EXPECT_NE(said, std::string::npos) << m_output;
        // Searching again from one character past the first hit finds any repetition.
        EXPECT_EQ(m_output.find(c.said, said + 1), std::string::npos) << "said once";
        if (c.alsoSaid != nullptr) {
            EXPECT_NE(m_output.find(c.alsoSaid), std::string::npos) << m_output;
        }
    }
}

// Each frame is handed to the driver as it ends, so frames nobody shows do not pile up in it.
TEST_F(HeadlessRun, MemoryStaysFlatWhileAScreenStaysUp)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer keeps freed memory aside, so resident memory grows by design";
#endif
    // Gives the peak memory in kB, or 0 when the line is missing, which the check on the early
    // value catches. The lambda returns a value, so it can use EXPECT but not ASSERT, whose bare
    // return needs a void function.
    auto peakAfter = [this](const char* seconds) {
        std::string script = writeScript(std::string("wait ") + seconds + "\n");
        EXPECT_EQ(run("--headless --bench --script '" + script + "'"), 0) << m_output;
        long peak = 0;
        size_t at = m_output.find("bench: peak memory ");
        if (at != std::string::npos) {
            std::sscanf(m_output.c_str() + at, "bench: peak memory %ld kB", &peak);
        }
        return peak;
    };
    long early = peakAfter("5");
    long late = peakAfter("12");
    ASSERT_GT(early, 0);
    // Both runs include the start-up, so its cost cancels out in the difference. Seven seconds are
    // about 420 frames, and a 1024x768 RGBA frame takes 3072 kB, so even ten frames left behind
    // would reach the limit of 30720 kB.
    EXPECT_LT(late - early, 30 * 1024) << "kB gained over 7 s of the home screen";
}

} // namespace

struct HopRoad {
    const char* script;
    // In the order the test indexes them: the start first, the finish second, then the board or
    // reward. A road with a vehicle point needs at least three; without one, any number will do.
    std::vector<const char*> shots;
    // A point where the finish's vehicle stands, over the meadow or the water at the start.
    int vehicleX, vehicleY;
};

TEST_F(HeadlessRun, HoppingGamesWonAndLostFromTheMap)
{
    const HopRoad roads[] = {
        {"land_win", {"land_1_start", "land_2_finish", "land_3_board", "land_4_reward"}, 990, 200},
        {"river_win", {"river_1_start", "river_2_finish", "river_3_reward", "river_4_again"}, 700, 288},
        {"land_lose", {"lose_1_sinking", "lose_2_fresh_game"}, -1, -1},
    };
    // The roads share one scratch folder, so a later road starts with the data the earlier ones
    // left. Their picture names do not overlap, so an old picture cannot stand in for a missing
    // one.
    for (const HopRoad& road : roads) {
        SCOPED_TRACE(road.script);
        const std::string script = MELLIVO_SOURCE_DIR "/tests/hosts/data/" + std::string(road.script) + ".txt";
        ASSERT_EQ(run("--headless --script '" + script + "'"), 0) << m_output;
        std::vector<Picture> shots(road.shots.size());
        for (size_t i = 0; i < road.shots.size(); ++i) {
            ASSERT_TRUE(loadPicture(m_dir / "out" / (std::string(road.shots[i]) + ".png"), shots[i])) << IMG_GetError();
            EXPECT_GT(shots[i].colourCount(), 40u) << road.shots[i];
        }
        // A negative x marks a road without a vehicle. The guard also protects the index 2 below,
        // since the losing road has just two pictures.
        if (road.vehicleX >= 0) {
            EXPECT_GT(distance(shots[0].at(road.vehicleX, road.vehicleY), shots[1].at(road.vehicleX, road.vehicleY)),
                      60)
                << "the vehicle of the finish";
            EXPECT_LT(shots[2].brightness(), shots[0].brightness()) << "the board dims the game";
        }
    }
}
