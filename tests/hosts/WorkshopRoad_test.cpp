// The workshop played headless from the map by the real executable, on a store in which the
// player has won decoration 1 and nothing else.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {
namespace fs = std::filesystem;

// Each test plays the game as a separate process in a folder of its own, so results are judged
// from outside: by exit code, printed output, pictures in out and rows in the store.
class WorkshopRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::path(MELLIVO_BINARY_DIR) / "test-out" / "hosts" / (std::string("WorkshopRoad.") + info->name());
        // Pictures or a store left by an earlier run would satisfy the checks below without the
        // game having done anything.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data");
        fs::create_directories(m_dir / "out");
        writeStore();
    }

    // The first-install work done, decoration 1 won, everything else locked (absent).
    void writeStore()
    {
        // The CREATE TABLE has no IF NOT EXISTS, so this relies on SetUp having just emptied the
        // folder. The function returns void because ASSERT_EQ leaves it with a plain return.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((m_dir / "data" / "UserDefault.sqlite").c_str(), &db), SQLITE_OK);
        const char* sql = "CREATE TABLE user_default (key TEXT PRIMARY KEY NOT NULL, value);"
                          "INSERT INTO user_default VALUES ('kItemManagerFirstInstallInitKey', 1),"
                          " ('sound', 1), ('Work/extras/1.png', 1);";
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    // Starts the game with m_dir as its working directory and returns its exit code, or -1 if the
    // shell could not be started or did not exit normally. Both output streams go to output.txt,
    // which is then read into m_output for the checks and failure messages.
    int play(const std::string& script)
    {
        std::string command = "cd '" + m_dir.string() + "' && '" MELLIVO_BINARY_DIR "/mellivo' --headless --assets '" +
                              MELLIVO_ASSET_DIR + "' --data-dir '" + (m_dir / "data").string() + "' --storage-dir '" +
                              (m_dir / "storage").string() + "' --script '" + MELLIVO_SOURCE_DIR "/tests/hosts/data/" +
                              script + "' >'" + (m_dir / "output.txt").string() + "' 2>&1";
        int status = std::system(command.c_str());
        std::ifstream output(m_dir / "output.txt");
        std::stringstream text;
        text << output.rdbuf();
        m_output = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Opens the store anew at every call, so it sees what the finished game wrote. A missing row
    // and a value of 0 both count as not won.
    bool won(const std::string& key)
    {
        sqlite3* db = nullptr;
        sqlite3_open((m_dir / "data" / "UserDefault.sqlite").c_str(), &db);
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM user_default WHERE key = ?1", -1, &query, nullptr);
        sqlite3_bind_text(query, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        bool unlocked = sqlite3_step(query) == SQLITE_ROW && sqlite3_column_int(query, 0) != 0;
        sqlite3_finalize(query);
        sqlite3_close(db);
        return unlocked;
    }

    fs::path m_dir;
    std::string m_output;
};

TEST_F(WorkshopRoad, AColourWonInAHoppingGamePaintsTheHiveThenHoneyAndTheReward)
{
    ASSERT_EQ(play("workshop_road.txt"), 0) << m_output;
    EXPECT_TRUE(won("Work/color/1.png")) << "the hopping game awarded the colour asked for";
    for (const char* shot : {"h1_won.png", "w3_painted.png", "w5_pot.png", "w6_reward.png"}) {
        EXPECT_TRUE(fs::exists(m_dir / "out" / shot)) << shot;
    }
    // The reward board named and stored its item.
    const std::string mark = "_checkGameOverBoardNextScene ";
    // The item's key is the rest of the line after the mark. The mark is 29 characters long, so
    // with at = 100 and the line ending at 150 the key starts at 129 and has 150 - 100 - 29 = 21
    // characters.
    size_t at = m_output.find(mark);
    ASSERT_NE(at, std::string::npos);
    const std::string reward = m_output.substr(at + mark.size(), m_output.find('\n', at) - at - mark.size());
    EXPECT_TRUE(won(reward)) << reward;
}

TEST_F(WorkshopRoad, ALockedColourLeadsToAHoppingGame)
{
    // The script must also run to its end, since a game that stopped early would leave the colour
    // unwon as well.
    EXPECT_EQ(play("workshop_locked.txt"), 0) << m_output;
    EXPECT_FALSE(won("Work/color/1.png")) << "won only by the hopping game";
}

} // namespace
