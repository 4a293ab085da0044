// Plays the care centre and the dress room end to end in the real executable, from the map:
// the scripts drag every tool and tap every chooser through the host's touch path.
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
#include <vector>

#include "engine/core/UserDefault.h"

namespace {
namespace fs = std::filesystem;

// Each road runs in a folder named after its test and emptied first, so that screenshots or saved
// data from an earlier run cannot pass for new ones. The order is wonBefore if needed, then play,
// then the checks on its output.
class CareDressRoads : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::path(MELLIVO_BINARY_DIR) / "test-out" / "roads" / info->name();
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data");
    }

    // The pieces the player has won before this road starts.
    void wonBefore(const std::vector<std::string>& items)
    {
        engine::UserDefault* store = engine::UserDefault::getInstance();
        store->resetForPath((m_dir / "data" / engine::UserDefault::kFileName).string());
        // Marks the first-install setup as done, so that the program starts from the items written
        // here.
        store->setBoolForKey("kItemManagerFirstInstallInitKey", true);
        for (const std::string& item : items) {
            store->setBoolForKey(item, true);
        }
        // The program is a separate process and reads the file, so everything must be on disk
        // before the store is pointed elsewhere.
        store->flush();
        store->resetForPath("");
    }

    // Returns the program's exit code, or -1 when the command did not end by a normal exit, so
    // that neither a failed script nor a crash can look like 0. The change of folder makes the
    // relative out folder with the screenshots land in m_dir.
    int play(const std::string& script)
    {
        std::string command = "cd '" + m_dir.string() +
                              "' && '" MELLIVO_BINARY_DIR "/mellivo' --headless --data-dir '" +
                              (m_dir / "data").string() + "' --storage-dir '" + (m_dir / "storage").string() +
                              "' --script '" MELLIVO_SOURCE_DIR "/tests/hosts/data/" + script + "' >output.txt 2>&1";
        int status = std::system(command.c_str());
        std::ifstream output(m_dir / "output.txt");
        std::stringstream text;
        text << output.rdbuf();
        m_output = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Distinct colours on a coarse grid of the screenshot: a blank screen has very few.
    size_t colours(const std::string& shot) const
    {
        SDL_Surface* loaded = IMG_Load((m_dir / "out" / (shot + ".png")).c_str());
        // A screenshot that is missing or unreadable counts as no colours and so fails the
        // caller's check.
        if (loaded == nullptr) {
            return 0;
        }
        // One fixed layout of four bytes per pixel makes the 32-bit reads below valid whatever
        // format the file had.
        SDL_Surface* picture = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        std::set<uint32_t> seen;
        for (int y = 0; y < picture->h; y += 8) {
            for (int x = 0; x < picture->w; x += 8) {
                // Rows are found through pitch, since a surface row may be longer than its width
                // times four.
                seen.insert(*reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(picture->pixels) +
                                                               y * picture->pitch + x * 4));
            }
        }
        SDL_FreeSurface(picture);
        return seen.size();
    }

    bool logged(const std::string& text) const { return m_output.find(text) != std::string::npos; }

    fs::path m_dir;
    std::string m_output;
};

TEST_F(CareDressRoads, TheCareCentreFromTheMapThroughItsFiveStepsToTheBoardAndAgain)
{
    ASSERT_EQ(play("care_walk.txt"), 0) << m_output;
    for (const char* shot : {"care_1_thorns", "care_2_scrolled", "care_2_bandaid_on", "care_3_dust", "care_4_spraying",
                             "care_5_germs", "care_6_board", "care_7_again"}) {
        EXPECT_GT(colours(shot), 40u) << shot;
    }
    EXPECT_TRUE(logged("m_sRewardName = ")) << "the board showed a reward";
}

TEST_F(CareDressRoads, ALockedWingIsWonInAHoppingGameAndTheBeeWearsAllFiveParts)
{
    // Four of the five parts are given beforehand; the wing is left out, so it can only come from
    // the game played on this road.
    wonBefore({"Dress/maozi/2.png", "Dress/shenti/3.png", "Dress/weijin/2.png", "Dress/qunzi/1.png"});
    ASSERT_EQ(play("dress_walk.txt"), 0) << m_output;
    EXPECT_TRUE(logged("m_sRewardName = Dress/chibang/1.png")) << "the hopping game awarded the requested wing";
    for (const char* shot :
         {"dress_1_room", "dress_2_hopping", "dress_3_board", "dress_4_wing_won", "dress_5_dressed"}) {
        EXPECT_GT(colours(shot), 40u) << shot;
    }
    engine::UserDefault* store = engine::UserDefault::getInstance();
    // Opens the program's own file after it has ended, which shows that the wing was saved and not
    // merely awarded on screen.
    store->resetForPath((m_dir / "data" / engine::UserDefault::kFileName).string());
    EXPECT_TRUE(store->getBoolForKey("Dress/chibang/1.png")) << "kept for good";
    // The store is shared by the whole process, so it must not stay on this road's file.
    store->resetForPath("");
}

} // namespace
