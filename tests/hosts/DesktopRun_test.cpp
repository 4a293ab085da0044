// Runs the real window host under a virtual X server and drives it with X input: a click on the
// home screen's play button, the window hidden and shown again, the Escape key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {
namespace fs = std::filesystem;

bool haveProgram(const char* name)
{
    std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

TEST(DesktopRun, ClickHideShowAndBackReachTheGame)
{
    if (!haveProgram("xvfb-run") || !haveProgram("xdotool")) {
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    }
    fs::path dir = fs::path(MELLIVO_BINARY_DIR) / "test-out" / "hosts" / "DesktopRun";
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "storage");
    fs::path log = dir / "output.txt";

    // Once the home screen is entered its fade takes 1.25 s; the play button is the middle of the
    // 1024x768 window.
    std::ofstream(dir / "drive.sh") << "'" MELLIVO_BINARY_DIR "/mellivo' --size 1024x768 --assets '" MELLIVO_BINARY_DIR
                                       "/assets'"
                                    << " --data-dir '" << (dir / "data").string() << "' --storage-dir '"
                                    << (dir / "storage").string() << "' >'" << log.string() << "' 2>&1 &\n"
                                    << "game=$!\n"
                                       "window=$(xdotool search --sync --name '^Mellivo$' | head -n 1)\n"
                                       // A busy machine may take longer than the splash's own time.
                                       "until grep -q GameController::enterHomeScene '"
                                    << log.string()
                                    << "'; do sleep 0.1; done\n"
                                       "sleep 2\n"
                                       "xdotool mousemove --window \"$window\" 512 384 click 1\n"
                                       "sleep 1\n"
                                       "xdotool windowunmap --sync \"$window\"\n"
                                       "sleep 0.5\n"
                                       "xdotool windowmap --sync \"$window\"\n"
                                       "sleep 0.5\n"
                                       "xdotool key --window \"$window\" Escape\n"
                                       "sleep 0.5\n"
                                       "kill \"$game\"\n"
                                       "wait \"$game\"\n";
    std::string command =
        "timeout 40 xvfb-run -a -s '-screen 0 1280x1024x24' sh '" + (dir / "drive.sh").string() + "' >/dev/null 2>&1";
    std::system(command.c_str());

    std::ifstream input(log);
    std::stringstream text;
    text << input.rdbuf();
    const std::string output = text.str();
    const char* expected[] = {
        "GameController::enterHomeScene",
        "GameController::enterGameSelectScene",
        "DesktopHost: the window is away; the game goes to the background",
        "DesktopHost: the window is back; the game comes to the foreground",
        "keyBackClicked",
    };
    size_t from = 0;
    for (const char* line : expected) {
        size_t at = output.find(line, from);
        ASSERT_NE(at, std::string::npos) << "no \"" << line << "\" in order in:\n" << output;
        from = at;
    }
}

} // namespace
