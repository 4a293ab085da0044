// The desktop window under a virtual X server, with and without a window manager: resized, it
// shows the whole home screen laid out for its new shape and the play button still works; it opens
// at a size that fits the display; fullscreen covers every display shape; kiosk mode's gate.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "VirtualDesktop.h"

namespace {

namespace fs = std::filesystem;
using desktoptest::Geometry;
using desktoptest::Rgb;
using desktoptest::VirtualDesktop;

// Both users of these folders empty them first, so each run needs a name of its own.
fs::path scratch(const std::string& name)
{
    return fs::path(MELLIVO_BINARY_DIR) / "test-out" / "desktop" / name;
}

// GTEST_SKIP returns from the function it stands in, which is why this is a macro and belongs in
// the test body itself. The loop that runs once makes it a single statement.
#define SKIP_WITHOUT_DISPLAY(windowManager)                                                                            \
    do {                                                                                                               \
        std::string why;                                                                                               \
        if (!VirtualDesktop::available(windowManager, why)) {                                                          \
            GTEST_SKIP() << why;                                                                                       \
        }                                                                                                              \
    } while (0)

// The home screen as the headless host draws it at this size, laid out for it from the start.
class Reference {
public:
    // Runs the game to its end with a script that waits and then saves a picture. The folder is
    // emptied first, so a failed run leaves no picture to load, m_surface stays null and ready()
    // tells the caller.
    Reference(int width, int height)
    {
        fs::path dir = scratch("reference-" + std::to_string(width) + "x" + std::to_string(height));
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "script.txt") << "wait 7.5\nshot " << (dir / "home.png").string() << "\n";
        std::string command = "'" MELLIVO_BINARY_DIR "/mellivo' --headless --dt 0.05 --size " + std::to_string(width) +
                              "x" + std::to_string(height) + " --data-dir '" + dir.string() + "' --storage-dir '" +
                              dir.string() + "' --script '" + (dir / "script.txt").string() + "' >/dev/null 2>&1";
        std::system(command.c_str());
        m_surface = IMG_Load((dir / "home.png").string().c_str());
    }
    // The object owns the surface and a copy would share the pointer, so tests pass it by
    // reference or hold it in a unique_ptr.
    ~Reference()
    {
        if (m_surface != nullptr) {
            SDL_FreeSurface(m_surface);
        }
    }
    bool ready() const { return m_surface != nullptr; }
    // Averages the same square as VirtualDesktop::meanColour, with the same rounding, so the two
    // can be compared. There is no bounds check: the square has to lie inside the picture, and
    // ready() has to be true.
    Rgb meanColour(int x, int y, int half = 4) const
    {
        long r = 0, g = 0, b = 0, n = 0;
        SDL_Surface* s = m_surface;
        for (int j = y - half; j <= y + half; ++j) {
            for (int i = x - half; i <= x + half; ++i) {
                // Rows are pitch bytes apart, which can be more than the width times the bytes per
                // pixel.
                const Uint8* p = static_cast<const Uint8*>(s->pixels) + j * s->pitch + i * s->format->BytesPerPixel;
                Uint32 pixel = 0;
                // Copies just the bytes a pixel has, since a three-byte pixel has no alignment and
                // reading four could run past the end of the last row.
                std::memcpy(&pixel, p, s->format->BytesPerPixel);
                Uint8 pr = 0, pg = 0, pb = 0;
                SDL_GetRGB(pixel, s->format, &pr, &pg, &pb);
                r += pr;
                g += pg;
                b += pb;
                ++n;
            }
        }
        return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
    }

private:
    SDL_Surface* m_surface = nullptr;
};

// Each channel is compared by itself and the limit is included: with 24, 100 against 124 is near
// and 100 against 125 is not.
bool near(const Rgb& a, const Rgb& b, int tolerance = 24)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string text(const Rgb& c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// The corners (which hold pictures pinned to the screen's edges) and the play button in the middle
// match the home screen laid out for this size: nothing cropped, no bars.
void expectWholeHomeScreen(VirtualDesktop& desktop, const Reference& reference, int width, int height)
{
    // This leaves the helper, not the test that called it; the test goes on with its next line.
    ASSERT_TRUE(reference.ready());
    // Far enough in for the 9 x 9 square to stay inside the window: at the left edge it covers
    // columns 10 to 18, and at a width of 1920 the right one is centred on 1905 and ends at 1909.
    const int inset = 14;
    struct Point {
        const char* name;
        int x, y;
    };
    const Point points[] = {
        {"top left", inset, inset},
        {"top right", width - 1 - inset, inset},
        {"bottom left", inset, height - 1 - inset},
        {"bottom right", width - 1 - inset, height - 1 - inset},
        {"play button", width / 2, height / 2},
    };
    for (const Point& p : points) {
        Rgb seen = desktop.meanColour(p.x, p.y);
        Rgb wanted = reference.meanColour(p.x, p.y);
        // Expected rather than asserted, so one run reports each point that differs.
        EXPECT_TRUE(near(seen, wanted)) << p.name << " at " << width << "x" << height << ": " << text(seen)
                                        << ", the home screen laid out for it has " << text(wanted);
    }
}

// Each size gets a new desktop and a new game that starts at 1024x768 and is then resized, so no
// layout carries over from the size before.
TEST(DesktopWindow, ResizedTheHomeScreenIsWholeAndThePlayButtonOpensTheMap)
{
    SKIP_WITHOUT_DISPLAY(false);
    struct Size {
        int width, height;
    };
    // One size of the starting 4:3 shape, one of 16:10 and one of 16:9, which fills the display.
    constexpr Size kSizes[] = {{800, 600}, {1280, 800}, {1920, 1080}};
    // The headless references are drawn meanwhile.
    std::vector<std::future<std::unique_ptr<Reference>>> references;
    for (const Size& size : kSizes) {
        // The size is captured by value because the thread outlives this turn of the loop. If an
        // assertion ends the test early, the futures still wait for their threads when they are
        // destroyed.
        references.push_back(
            std::async(std::launch::async, [size] { return std::make_unique<Reference>(size.width, size.height); }));
    }
    for (size_t n = 0; n < std::size(kSizes); ++n) {
        const Size& size = kSizes[n];
        std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
        SCOPED_TRACE(name);
        VirtualDesktop desktop(1920, 1080, false);
        ASSERT_TRUE(desktop.ready());
        ASSERT_TRUE(desktop.startGame({"--size", "1024x768"}, scratch("resize-" + name).string()));
        // Later searches start at this position, so lines logged while the game started up cannot
        // pass for the effects of the resize.
        size_t at = desktop.waitForLog("GameController::enterHomeScene", 20);
        ASSERT_NE(at, std::string::npos) << desktop.log();
        // On the screen as a whole: pixels off the screen cannot be read back.
        desktop.xdotool("windowmove " + std::to_string(desktop.window()) + " 0 0");
        desktop.xdotool("windowsize " + std::to_string(desktop.window()) + " " + std::to_string(size.width) + " " +
                        std::to_string(size.height));
        ASSERT_TRUE(desktop.waitForSize(size.width, size.height, 5));
        std::string drawing =
            "DesktopHost: drawing " + std::to_string(size.width) + " x " + std::to_string(size.height);
        ASSERT_NE(desktop.waitForLog(drawing, 5, at), std::string::npos) << desktop.log();
        // The game starts at 4:3, so a new layout is expected just for other shapes: 800 * 3
        // equals 600 * 4 and is left out, while 1280 * 3 = 3840 differs from 800 * 4 = 3200.
        if (size.width * 3 != size.height * 4) {
            ASSERT_NE(desktop.waitForLog("ScreenFit: the screen is laid out again", 5, at), std::string::npos)
                << desktop.log();
        }
        // The home screen's bee and title come in again; the corners and the button stand still.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        // Waits here for the reference if it is still being drawn. A future gives its result once,
        // and each one is asked once.
        expectWholeHomeScreen(desktop, *references[n].get(), size.width, size.height);

        // Taken before the click, so that the map's line has to come after it.
        size_t before = desktop.log().size();
        desktop.click(size.width / 2, size.height / 2);
        EXPECT_NE(desktop.waitForLog("GameController::enterGameSelectScene", 5, before), std::string::npos)
            << desktop.log().substr(before);
        EXPECT_TRUE(desktop.gameRunning());
    }
}

// The frame counts as part of the window here: the outer edges, not just the drawn area, have to
// lie on the 1280x720 display.
TEST(DesktopWindow, TheDefaultWindowIsTheLargest4To3ThatFitsTheDisplay)
{
    SKIP_WITHOUT_DISPLAY(true);
    for (bool windowManager : {false, true}) {
        SCOPED_TRACE(windowManager ? "with a window manager" : "without a window manager");
        VirtualDesktop desktop(1280, 720, windowManager);
        ASSERT_TRUE(desktop.ready());
        ASSERT_TRUE(desktop.startGame({}, scratch(std::string("default-") + (windowManager ? "wm" : "bare")).string()));
        // Leaves a window manager time to frame and place the window before it is measured.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Geometry g = desktop.windowGeometry();
        std::vector<long> frame = desktop.frameExtents();
        // Cross-multiplied to stay in whole numbers: 960x720 gives 2880 on both sides.
        EXPECT_EQ(g.width * 3, g.height * 4) << g.width << "x" << g.height;
        EXPECT_GE(g.width, 640);
        // The extents are ordered left, right, top, bottom, so this subtracts the left border and
        // the next line the top one. Without a manager they are all zero.
        EXPECT_GE(g.x - frame[0], 0);
        EXPECT_GE(g.y - frame[2], 0);
        EXPECT_LE(g.x + g.width + frame[1], 1280);
        EXPECT_LE(g.y + g.height + frame[3], 720) << "the bottom of the window is off the screen";
        if (!windowManager) {
            // With no frame the full display height is usable, which together with the shape
            // checked above means 960x720.
            EXPECT_EQ(g.height, 720);
        } else {
            EXPECT_GT(g.height, 600) << "as large as fits";
        }
    }
}

// The states are requested from the window manager, not from the game, so the game has to notice
// the new size by itself, lay the screen out again and go on running.
TEST(DesktopWindow, TheWindowManagersMaximiseAndFullscreenAreFollowed)
{
    SKIP_WITHOUT_DISPLAY(true);
    VirtualDesktop desktop(1280, 720, true);
    ASSERT_TRUE(desktop.ready());
    ASSERT_TRUE(desktop.startGame({"--size", "800x600"}, scratch("maximise").string()));
    ASSERT_NE(desktop.waitForLog("GameController::enterHomeScene", 20), std::string::npos);
    size_t from = desktop.log().size();
    desktop.requestState("_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
    // Up to 5 seconds. The exact maximised size depends on the manager's frame, so this waits for
    // a width close to the display's 1280 and the log is then checked against the size really
    // reached.
    for (int i = 0; i < 100 && desktop.windowGeometry().width < 1200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Geometry g = desktop.windowGeometry();
    EXPECT_GE(g.width, 1200) << "maximised";
    std::string drawing = "DesktopHost: drawing " + std::to_string(g.width) + " x " + std::to_string(g.height);
    EXPECT_NE(desktop.waitForLog(drawing, 5, from), std::string::npos) << desktop.log().substr(from);
    EXPECT_NE(desktop.waitForLog("ScreenFit: the screen is laid out again", 5, from), std::string::npos);

    // Moved forward so that lines from maximising do not count for fullscreen.
    from = desktop.log().size();
    desktop.requestState("_NET_WM_STATE_FULLSCREEN");
    EXPECT_TRUE(desktop.waitToCoverDisplay(5));
    EXPECT_NE(desktop.waitForLog("DesktopHost: drawing 1280 x 720", 5, from), std::string::npos)
        << desktop.log().substr(from);
    EXPECT_TRUE(desktop.gameRunning());
}

// Goes through eight desktops: four display shapes (16:9, 16:10, 4:3 and 5:4), each without and
// with a manager.
TEST(DesktopWindow, FullscreenCoversEveryDisplayShapeWithAndWithoutAWindowManager)
{
    SKIP_WITHOUT_DISPLAY(true);
    struct Display {
        int width, height;
    };
    constexpr Display kDisplays[] = {{1920, 1080}, {1680, 1050}, {1024, 768}, {1280, 1024}};
    for (bool windowManager : {false, true}) {
        for (const Display& d : kDisplays) {
            std::string name = std::to_string(d.width) + "x" + std::to_string(d.height) + (windowManager ? "-wm" : "");
            SCOPED_TRACE(name);
            VirtualDesktop desktop(d.width, d.height, windowManager);
            ASSERT_TRUE(desktop.ready());
            ASSERT_TRUE(desktop.startGame({"--fullscreen"}, scratch("fullscreen-" + name).string()));
            EXPECT_TRUE(desktop.waitToCoverDisplay(5));
            Geometry g = desktop.windowGeometry();
            EXPECT_EQ(g.x, 0);
            EXPECT_EQ(g.y, 0);
            // The logged size has to be the display's and be marked as fullscreen, so a window
            // that merely has the right size does not pass.
            std::string drawing = "DesktopHost: drawing " + std::to_string(d.width) + " x " + std::to_string(d.height) +
                                  " pixels, fullscreen";
            EXPECT_NE(desktop.waitForLog(drawing, 5), std::string::npos) << desktop.log();
            // Bare X at 16:9, the kiosk's case: the whole home screen, laid out for the display.
            if (!windowManager && d.width == 1920) {
                ASSERT_NE(desktop.waitForLog("GameController::enterHomeScene", 20), std::string::npos);
                std::this_thread::sleep_for(std::chrono::milliseconds(3000));
                // The reference is drawn during this call, while the desktop's game keeps running.
                expectWholeHomeScreen(desktop, Reference(d.width, d.height), d.width, d.height);
            }
            // F11 leaves fullscreen (nothing guards it outside kiosk mode).
            size_t before = desktop.log().size();
            desktop.key("F11");
            EXPECT_NE(desktop.waitForLog("DesktopHost: fullscreen off", 5, before), std::string::npos);
        }
    }
}

// The gate's question as logged, and where its buttons are on a 1024x768 screen.
struct Gate {
    // Holds -1 until read has found a question.
    int answer = -1;
    int buttons[4] = {};
    // A word's value is its index plus 2, as value computes it: "seven" at index 5 gives 7.
    static constexpr const char* kWords[] = {"two", "three", "four", "five", "six", "seven", "eight", "nine"};

    // Gives -1 for a word outside the list.
    static int value(const std::string& word)
    {
        for (int i = 0; i < 8; ++i) {
            if (word == kWords[i]) {
                return i + 2;
            }
        }
        return -1;
    }
    // Reads the last question asked after `from`.
    bool read(const std::string& log, size_t from)
    {
        // Groups 1 and 2 are the factors and groups 3 to 6 the numbers on the buttons, in the
        // order that position expects. Being static, the pattern is compiled once.
        static const std::regex asked(R"(asking "What is (\w+) times (\w+)\?" \(buttons (\d+), (\d+), (\d+), (\d+)\))");
        std::smatch m;
        // Capped because substr throws when the start lies beyond the end of the string.
        std::string rest = log.substr(std::min(from, log.size()));
        // Stops at the first question from there on, so `from` has to be taken just before the way
        // out is tried.
        if (!std::regex_search(rest, m, asked)) {
            return false;
        }
        // "six" times "seven" gives 42. One unknown word makes the product negative, as in -1 * 7
        // = -7, and the check at the end then reports failure.
        answer = value(m[1]) * value(m[2]);
        for (int i = 0; i < 4; ++i) {
            buttons[i] = std::stoi(m[3 + i]);
        }
        return answer > 0;
    }
    // Two rows of two in a 780x560 panel at the middle of the design screen.
    static void position(int index, int& x, int& y)
    {
        // Fractions of the panel's width and height. An even index is the left column, and indices
        // 0 and 1 form the upper row.
        const float columns[] = {0.3f, 0.7f};
        const float rows[] = {0.46f, 0.2f};
        x = static_cast<int>(512 - 390 + 780 * columns[index % 2]);
        // The design screen counts y from the bottom and the window from the top, hence the
        // subtraction from 768. Index 0 lands at (356, 407) and index 3 at (668, 552).
        y = 768 - static_cast<int>(384 - 280 + 560 * rows[index / 2]);
    }
    void press(VirtualDesktop& desktop, bool right) const
    {
        for (int i = 0; i < 4; ++i) {
            // True for the right button when right is asked for and for a wrong one otherwise; the
            // first such button is clicked. With the answer 42 and buttons 35, 42, 48, 54, right
            // clicks index 1 and wrong clicks index 0.
            if ((buttons[i] == answer) == right) {
                int x = 0, y = 0;
                position(i, x, y);
                desktop.click(x, y);
                return;
            }
        }
    }
};

// The window draws each frame only where it differs from the last, on a back buffer kept through
// the swap: after seconds of that, everything outside the home screen's moving middle (the pulsing
// play button and what moves beside it) is exactly the home screen drawn whole.
TEST(DesktopWindow, DrawingOnlyWhatChangedLeavesTheRestOfTheWindowExact)
{
    SKIP_WITHOUT_DISPLAY(false);
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;
    // Drawn in a second process while the desktop's game runs; the result is collected once the
    // window's pixels have been read.
    auto reference = std::async(std::launch::async, [] { return std::make_unique<Reference>(kWidth, kHeight); });
    VirtualDesktop desktop(kWidth, kHeight, false);
    ASSERT_TRUE(desktop.ready());
    ASSERT_TRUE(desktop.startGame({"--size", "1024x768", "--hints=off"}, scratch("changed-only").string()));
    // Without this line the game would be drawing whole frames and the comparison would say
    // nothing about partial ones.
    ASSERT_NE(desktop.waitForLog("frames draw only what changed", 10), std::string::npos) << desktop.log();
    ASSERT_NE(desktop.waitForLog("GameController::enterHomeScene", 20), std::string::npos) << desktop.log();
    // Lets many partial frames build on one another, so that leftovers have time to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(4000));
    const std::vector<Rgb> seen = desktop.pixels(kWidth, kHeight);
    // An unreadable window gives an empty vector, so the size is checked before the loops index
    // into it.
    ASSERT_EQ(seen.size(), static_cast<size_t>(kWidth) * kHeight);
    const std::unique_ptr<Reference> whole = reference.get();
    ASSERT_TRUE(whole->ready());
    // The moving middle, with room to spare (window rows from the top).
    const auto moving = [](int x, int y) { return x >= 190 && x < 660 && y >= 190 && y < 540; };
    long wrong = 0;
    std::ostringstream first;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (moving(x, y)) {
                continue;
            }
            const Rgb& a = seen[static_cast<size_t>(y) * kWidth + x];
            // A half of 0 reads this one pixel instead of a mean, so a single stray pixel is
            // noticed.
            const Rgb b = whole->meanColour(x, y, 0);
            // Allows a difference of one step per channel, far stricter than the 24 used for the
            // corners.
            if (!near(a, b, 1)) {
                // Counts each wrong pixel but describes just the first, which keeps the failure
                // message short.
                if (wrong++ == 0) {
                    first << "(" << x << ", " << y << "): " << text(a) << " against " << text(b);
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels outside the moving middle differ from the screen drawn whole, first " << first.str();
}

// Tries the ways out one after another in a single game, so each wrong answer also has to leave
// the game fit for the next attempt. The window is 1024x768 because Gate::position and the YES
// click below are worked out for that size.
TEST(DesktopWindow, KioskModeAsksTheGateBeforeEveryWayOut)
{
    SKIP_WITHOUT_DISPLAY(false);
    VirtualDesktop desktop(1024, 768, false);
    ASSERT_TRUE(desktop.ready());
    ASSERT_TRUE(desktop.startGame({"--kiosk"}, scratch("kiosk").string()));
    ASSERT_NE(desktop.waitForLog("KioskMode: on (this run)", 5), std::string::npos) << desktop.log();
    ASSERT_NE(desktop.waitForLog("GameController::enterHomeScene", 20), std::string::npos);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));

    struct Way {
        const char* name;
        bool answerRight;
        const char* after; // logged once the way out went ahead; none for a wrong answer
    };
    // The order matters. A right answer to F11 leaves fullscreen but keeps the game running, while
    // a right answer to the close request ends it, so that one comes last.
    constexpr Way kWays[] = {
        {"close request", false, nullptr}, {"Escape then YES", false, nullptr},
        {"Alt+F4", false, nullptr},        {"F11", true, "DesktopHost: fullscreen off"},
        {"close request", true, nullptr},
    };
    for (const Way& way : kWays) {
        SCOPED_TRACE(std::string(way.name) + (way.answerRight ? ", right answer" : ", wrong answer"));
        // Taken anew for each way, so that neither the gate's question nor its outcome from an
        // earlier round is found again.
        size_t from = desktop.log().size();
        std::string name = way.name;
        if (name == "close request") {
            desktop.requestClose();
        } else if (name == "F11") {
            desktop.key("F11");
        } else if (name == "Alt+F4") {
            desktop.key("alt+F4");
        } else {
            desktop.key("Escape");
            // The key has to have reached the game before the pause for its dialog starts to
            // count.
            ASSERT_NE(desktop.waitForLog("keyBackClicked", 5, from), std::string::npos);
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            desktop.click(400, 503);
        }
        ASSERT_NE(desktop.waitForLog("ParentalGate: asking", 5, from), std::string::npos) << desktop.log().substr(from);
        // The question is logged before the buttons are clicked, and this pause lies between; it
        // also gives a game that wrongly quits time to do so before the next check.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(desktop.gameRunning()) << "left before the gate was answered";
        Gate gate;
        ASSERT_TRUE(gate.read(desktop.log(), from));
        gate.press(desktop, way.answerRight);
        if (!way.answerRight) {
            // A wrong answer has to be logged as such, and the game still has to be there a moment
            // later.
            EXPECT_NE(desktop.waitForLog("is wrong; the game goes on", 5, from), std::string::npos);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_TRUE(desktop.gameRunning());
        } else if (way.after != nullptr) {
            EXPECT_NE(desktop.waitForLog(way.after, 5, from), std::string::npos) << desktop.log().substr(from);
            EXPECT_TRUE(desktop.gameRunning());
        } else {
            // Zero means an orderly exit: a crash would give 128 plus the signal and a game that
            // never left gives -1.
            EXPECT_EQ(desktop.waitForExit(10), 0) << desktop.log().substr(from);
        }
    }
}

} // namespace
