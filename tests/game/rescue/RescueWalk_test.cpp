// Plays the rescue house in the real executable, headless, through its script: from the map into
// the house, each of the six bees treated with small finger moves, the reward boards, play again,
// and next at the end. The script is written here from the house's geometry and kept beside the
// screenshots, so it can be run again by hand.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

struct Point {
    double x;
    double y;
};

// The size of a PNG of the asset pack, from its header.
Point pictureSize(const std::string& asset)
{
    std::ifstream file(fs::path(MELLIVO_ASSET_DIR) / asset, std::ios::binary);
    std::array<unsigned char, 24> header{};
    file.read(reinterpret_cast<char*>(header.data()), header.size());
    auto word = [&header](int at) {
        return static_cast<double>(uint32_t(header[at]) << 24 | uint32_t(header[at + 1]) << 16 |
                                   uint32_t(header[at + 2]) << 8 | uint32_t(header[at + 3]));
    };
    return {word(16), word(20)};
}

struct Ailment {
    const char* name;
    const char* tool;
    double area[4];              // the tool's working area, in its own points
    std::vector<Point> marks;    // centres of the marks, in the patient's points
};

const Ailment kAilments[] = {
    {"water", "Rescue/zhijin.png", {26, 34, 140, 120}, {{429, 398}}},
    {"net", "Rescue/jiandao_1.png", {33, 206, 30, 30}, {{472, 386}}},
    {"fever", "Rescue/bingdai.png", {46, 47, 70, 80}, {{602, 448}}},
    {"bugs", "Rescue/jiazi_1.png", {0, 60, 15, 15}, {{525, 404}, {445, 344}, {359, 408}, {340, 317}}},
    {"wing", "Rescue/yaogao.png", {4, 266, 5, 5}, {{457, 505}}},
    {"eye", "Rescue/yanyaoshui_1.png", {0, -100, 20, 20}, {{611, 444}}},
};

const Point kBees[] = {{523, 220}, {177, 205}, {192, 419}, {557, 582}, {706, 430}, {858, 243}};
const Point kToolHome{864, 416};
const Point kPatientPlace{390, 366};
constexpr double kMove = 1.0 / 60.0;
// The bounds of a single mark's rubbing that the script holds the game to.
constexpr double kNotBefore = 1.5;
constexpr double kAtMost = 6.0;

// Writes the script, one finger move a frame.
class WalkWriter {
public:
    void line(const std::string& text) { m_out << text << "\n"; }
    void wait(double seconds) { line("wait " + std::to_string(seconds)); }
    void move(Point to)
    {
        m_at = to;
        line("move 1 " + std::to_string(to.x) + " " + std::to_string(to.y));
        wait(kMove);
    }
    void down(Point at)
    {
        m_at = at;
        line("down 1 " + std::to_string(at.x) + " " + std::to_string(at.y));
        wait(kMove);
    }
    void up() { line("up 1 " + std::to_string(m_at.x) + " " + std::to_string(m_at.y)); }
    // Straight moves of at most 8 points.
    void carryTo(Point to)
    {
        const Point from = m_at;
        const int moves = static_cast<int>(std::ceil(std::hypot(to.x - from.x, to.y - from.y) / 8.0));
        for (int i = 1; i <= moves; ++i) {
            move({from.x + (to.x - from.x) * i / moves, from.y + (to.y - from.y) * i / moves});
        }
    }
    // To and fro strokes of 5 to 10 points around the point.
    void rub(Point around, double seconds)
    {
        const int moves = static_cast<int>(std::lround(seconds / kMove));
        for (int i = 0; i < moves; ++i, ++m_strokes) {
            const double length = 5 + (m_strokes / 2) % 6;
            move({around.x + (m_strokes % 2 == 0 ? length / 2 : -length / 2), around.y});
        }
    }
    std::string text() const { return m_out.str(); }

private:
    std::ostringstream m_out;
    Point m_at{0, 0};
    int m_strokes = 0;
};

std::string walkScript()
{
    WalkWriter w;
    w.line("seed 5");
    w.wait(4.5);
    w.line("expect-scene HomeScene");
    w.wait(2.5);
    w.line("tap 512 384");
    w.wait(4.0);
    w.line("expect-scene GameSelectLayer");
    w.line("shot out/map.png");
    w.line("tap 894 290");
    w.wait(2.0);
    w.line("expect-scene RescueLayer");
    w.line("shot out/room.png");

    const Point board = pictureSize("Fun/gameover_bg.png");
    // The board's lower edge, on the design centre raised by 100 points.
    const Point boardOrigin{512 - board.x / 2, 484 - board.y / 2};
    const Point playAgain{boardOrigin.x + 180, boardOrigin.y};
    const Point next{boardOrigin.x + 465, boardOrigin.y};
    const Point sick = pictureSize("Rescue/mifeng_2.png");
    const Point patientOrigin{kPatientPlace.x - sick.x / 2, kPatientPlace.y - sick.y / 2};

    for (int i = 0; i < 6; ++i) {
        const Ailment& ailment = kAilments[i];
        const std::string healed = "\"RescueRoleLayer::toolsDidWorkDone==>ailment " + std::to_string(i) + " healed\"";
        w.line("tap " + std::to_string(kBees[i].x) + " " + std::to_string(kBees[i].y));
        w.wait(1.0);
        w.line("shot out/" + std::to_string(i) + "_" + ailment.name + "_before.png");

        const Point tool = pictureSize(ailment.tool);
        const Point areaCentre{kToolHome.x - tool.x / 2 + ailment.area[0] + ailment.area[2] / 2,
                               kToolHome.y - tool.y / 2 + ailment.area[1] + ailment.area[3] / 2};
        w.down(kToolHome);
        for (const Point& mark : ailment.marks) {
            const Point onMark{patientOrigin.x + mark.x, patientOrigin.y + mark.y};
            const Point finger{kToolHome.x + onMark.x - areaCentre.x, kToolHome.y + onMark.y - areaCentre.y};
            w.carryTo(finger);
            if (ailment.marks.size() > 1) {
                w.rub(finger, 0.2);
                continue;
            }
            w.rub(finger, kNotBefore);
            w.line("expect-no-log " + healed);
            w.rub(finger, kAtMost - kNotBefore);
        }
        w.up();
        w.wait(0.8);
        w.line("expect-log " + healed);
        w.line("shot out/" + std::to_string(i) + "_" + ailment.name + "_after.png");
        w.wait(1.2);
        if (i == 0) {
            w.line("shot out/board.png");
        }
        if (i < 5) {
            w.line("tap " + std::to_string(playAgain.x) + " " + std::to_string(playAgain.y));
            w.wait(1.0);
            w.line("expect-scene RescueLayer");
        }
    }
    // The last board, with its reward turning over, then next.
    w.wait(2.0);
    w.line("shot out/last_board.png");
    w.line("tap " + std::to_string(next.x) + " " + std::to_string(next.y));
    w.wait(0.5);
    return w.text();
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    // The mean colour of a square around a layout point (y up).
    std::array<double, 3> meanAround(Point at, int half) const
    {
        std::array<double, 3> sum{};
        int count = 0;
        for (int y = static_cast<int>(at.y) - half; y <= static_cast<int>(at.y) + half; ++y) {
            for (int x = static_cast<int>(at.x) - half; x <= static_cast<int>(at.x) + half; ++x) {
                const size_t i = (static_cast<size_t>(height - 1 - y) * width + x) * 3;
                for (int c = 0; c < 3; ++c) {
                    sum[c] += rgb[i + c];
                }
                ++count;
            }
        }
        for (double& channel : sum) {
            channel /= count;
        }
        return sum;
    }
};

bool load(const fs::path& path, Picture& out)
{
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) {
        return false;
    }
    SDL_Surface* picture = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    if (picture == nullptr) {
        return false;
    }
    out.width = picture->w;
    out.height = picture->h;
    out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
    for (int y = 0; y < out.height; ++y) {
        const auto* row = static_cast<const uint8_t*>(picture->pixels) + static_cast<ptrdiff_t>(y) * picture->pitch;
        std::copy(row, row + out.width * 3, out.rgb.begin() + static_cast<ptrdiff_t>(y) * out.width * 3);
    }
    SDL_FreeSurface(picture);
    return true;
}

double difference(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

TEST(RescueWalk, FromTheMapThroughAllSixBeesToTheNextRoom)
{
    const fs::path dir = fs::path(MELLIVO_BINARY_DIR) / "test-out" / "rescue-walk";
    fs::remove_all(dir);
    fs::create_directories(dir / "out");
    const fs::path script = dir / "rescue_walk.txt";
    std::ofstream(script) << walkScript();

    const std::string command = "cd '" + dir.string() + "' && '" MELLIVO_BINARY_DIR "/mellivo' --headless --assets '" +
                                MELLIVO_ASSET_DIR + "' --data-dir '" + (dir / "data").string() + "' --storage-dir '" +
                                (dir / "storage").string() + "' --script '" + script.string() + "' >'" +
                                (dir / "output.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream outputFile(dir / "output.txt");
    std::stringstream output;
    output << outputFile.rdbuf();
    const std::string log = output.str();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);

    // Six healings, six rewards; the last one decides where next leads.
    const std::string rewardLine = "_checkGameOverBoardNextScene ";
    size_t rewards = 0;
    std::string lastReward;
    for (size_t at = log.find(rewardLine); at != std::string::npos; at = log.find(rewardLine, at + 1)) {
        ++rewards;
        lastReward = log.substr(at + rewardLine.size(), log.find('\n', at) - at - rewardLine.size());
    }
    EXPECT_EQ(rewards, 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NE(log.find("ailment " + std::to_string(i) + " healed"), std::string::npos) << i;
    }
    const bool toWorkshop = lastReward.find("Work") != std::string::npos;
    const std::string entered = toWorkshop ? "GameController::enterWorkScene" : "GameController::enterDressScene";
    EXPECT_NE(log.find(entered, log.rfind(rewardLine)), std::string::npos) << "after " << lastReward;

    // The mark has gone and the bee is healthy: the spot of each mark looks different after.
    const Point sick = pictureSize("Rescue/mifeng_2.png");
    const Point patientOrigin{kPatientPlace.x - sick.x / 2, kPatientPlace.y - sick.y / 2};
    for (int i = 0; i < 6; ++i) {
        const Ailment& ailment = kAilments[i];
        SCOPED_TRACE(ailment.name);
        const std::string stem = (dir / "out" / (std::to_string(i) + "_" + ailment.name)).string();
        Picture before;
        Picture after;
        ASSERT_TRUE(load(stem + "_before.png", before)) << IMG_GetError();
        ASSERT_TRUE(load(stem + "_after.png", after)) << IMG_GetError();
        for (const Point& mark : ailment.marks) {
            const Point at{patientOrigin.x + mark.x, patientOrigin.y + mark.y};
            EXPECT_GT(difference(before.meanAround(at, 6), after.meanAround(at, 6)), 30.0) << at.x << ", " << at.y;
        }
    }
}

} // namespace
