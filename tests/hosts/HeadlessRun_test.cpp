// Runs the real executable headless on small scripts: exit codes, messages and screenshots.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {
namespace fs = std::filesystem;

class HeadlessRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::path(MELLIVO_BINARY_DIR) / "test-out" / "hosts" / (std::string(info->test_suite_name()) + "." + info->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }

    // Runs mellivo in the scratch folder with the given options; returns its exit code.
    int run(const std::string& options)
    {
        std::string command = "cd '" + m_dir.string() + "' && '" MELLIVO_BINARY_DIR "/mellivo' --data-dir '" +
                              (m_dir / "data").string() + "' --storage-dir '" + (m_dir / "storage").string() + "' " +
                              options + " >'" + (m_dir / "output.txt").string() + "' 2>&1";
        int status = std::system(command.c_str());
        std::ifstream output(m_dir / "output.txt");
        std::stringstream text;
        text << output.rdbuf();
        m_output = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string writeScript(const std::string& text)
    {
        fs::path path = m_dir / "script.txt";
        std::ofstream(path) << text;
        return path.string();
    }

    fs::path m_dir;
    std::string m_output;
};

TEST_F(HeadlessRun, ScriptTapsDragsAndTakesAScreenshot)
{
    ASSERT_EQ(run("--headless --script '" MELLIVO_SOURCE_DIR "/tests/hosts/data/demo_walk.txt'"), 0) << m_output;
    fs::path shot = m_dir / "out" / "demo_walk.png";
    ASSERT_TRUE(fs::exists(shot)) << m_output;

    SDL_Surface* loaded = IMG_Load(shot.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* picture = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->w, 1024);
    EXPECT_EQ(picture->h, 768);
    std::set<uint32_t> colours;
    const auto* pixels = static_cast<const uint8_t*>(picture->pixels);
    // The blue square was dragged to (600, 300), y up; its picture survived the lost context.
    const uint8_t* dragged = pixels + (768 - 300) * picture->pitch + 600 * 4;
    EXPECT_GT(dragged[2], dragged[0] + 80) << "not blue: " << int(dragged[0]) << "," << int(dragged[1]) << "," << int(dragged[2]);
    for (int y = 0; y < picture->h; y += 8) {
        for (int x = 0; x < picture->w; x += 8) {
            const uint8_t* p = pixels + y * picture->pitch + x * 4;
            colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    }
    SDL_FreeSurface(picture);
    EXPECT_GT(colours.size(), 3u) << "the screenshot looks blank";
}

TEST_F(HeadlessRun, ExitCodesTellWhatWentWrong)
{
    struct Case {
        const char* size;
        const char* script;
        int code;
        const char* inOutput;
    };
    const Case cases[] = {
        {"320x240", "wait 0.1\nexpect-scene DemoLayer\n", 0, ""},
        // Two fingers at once: one drags the blue square while the other taps the yellow one.
        {"320x240",
         "down 0 200 200\ndown 1 512 384\nwait 0.1\nmove 0 300 250\nup 1 512 384\nmove 0 350 260\nup 0 350 260\n"
         "expect-log \"DemoLayer: spin\"\nexpect-log \"DemoLayer: dragged to (350, 260)\"\n",
         0, ""},
        // Script positions are layout points whatever the surface's shape.
        {"1280x800", "tap 512 384\nexpect-log \"DemoLayer: spin\"\ntap 200 200\nexpect-no-log \"DemoLayer: jump\"\n", 0,
         ""},
        {"320x240", "wait 0.1\n\nexpect-scene HomeScene\n", 1,
         "script.txt:3: expect-scene: expected HomeScene, the running scene's main layer is DemoLayer"},
        {"320x240", "# none\nexpect-log \"never written\"\n", 1,
         "script.txt:2: expect-log: \"never written\" is in none of the"},
        {"320x240", "tap 1 2\nexpect-no-log \"DemoLayer: started\"\n", 1,
         "script.txt:2: expect-no-log: \"DemoLayer: started\" was logged"},
        {"320x240", "wait 0.1\nwiggle 3\nwait 100\n", 2, "script.txt:2: unknown command \"wiggle\""},
        {"320x240", "wait 1\ntap 1\n", 2, "script.txt:2: wrong number of arguments"},
        {"320x240", "move 4 10 10\n", 2, "script.txt:1: move: touch 4 is not down"},
        {"320x240", "down 1 10 10\ndown 1 10 10\n", 2, "script.txt:2: down: touch 1 is already down"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::string script = writeScript(c.script);
        EXPECT_EQ(run(std::string("--headless --size ") + c.size + " --script '" + script + "'"), c.code) << m_output;
        EXPECT_NE(m_output.find(c.inOutput), std::string::npos) << m_output;
    }
}

TEST_F(HeadlessRun, BadCommandLinesExitWithTwo)
{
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
    EXPECT_NE(m_output.find("DemoLayer: started"), std::string::npos) << m_output;
}

} // namespace
