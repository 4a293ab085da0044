// The real program under faults from outside: its store held by another process at launch,
// a file-size limit, stop signals, left-over files. Each run gets a scratch data folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kStoreName = "UserDefault.sqlite";
constexpr const char* kUnlocked[] = {"Dress/maozi/3.png", "Work/color/7.png", "Dress/weijin/15.png"};

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs one SQL text on the store; "" or the error.
std::string sql(const fs::path& store, const std::string& text)
{
    sqlite3* db = nullptr;
    std::string error;
    if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        error = "cannot open";
    } else {
        char* message = nullptr;
        if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            error = message != nullptr ? message : "failed";
        }
        sqlite3_free(message);
    }
    sqlite3_close(db);
    return error;
}

// How many reward items the store holds as unlocked, or -1 when it cannot be read.
int unlockedCount(const fs::path& store)
{
    sqlite3* db = nullptr;
    int count = -1;
    sqlite3_stmt* query = nullptr;
    if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT count(*) FROM user_default WHERE key LIKE '%.png' AND value = 1", -1, &query,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW) {
        count = sqlite3_column_int(query, 0);
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return count;
}

class LaunchFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::path(MELLIVO_BINARY_DIR) / "test-out" / "faults" /
                (std::string(info->test_suite_name()) + "." + info->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data");
        m_store = m_dir / "data" / kStoreName;
    }

    // Starts mellivo headless in the scratch folder; output goes to output.txt. The shell line
    // before it (a ulimit, say) runs in the same shell.
    pid_t start(const std::string& options, const std::string& before = "")
    {
        std::string command = before + "exec '" MELLIVO_BINARY_DIR "/mellivo' --headless --size 160x120 --data-dir '" +
                              (m_dir / "data").string() + "' --storage-dir '" + (m_dir / "storage").string() + "' " +
                              options + " >'" + (m_dir / "output.txt").string() + "' 2>&1";
        pid_t child = fork();
        if (child == 0) {
            if (chdir(m_dir.c_str()) != 0) {
                _exit(126);
            }
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return child;
    }

    // The exit code, or 1000 + the signal that ended it.
    int finish(pid_t child)
    {
        int status = 0;
        waitpid(child, &status, 0);
        m_output = readFile(m_dir / "output.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }

    int run(const std::string& options, const std::string& before = "") { return finish(start(options, before)); }

    // A player who has played before: the store set up by a first launch, three rewards won.
    void makePlayedStore()
    {
        ASSERT_EQ(run("--frames 2"), 0) << m_output;
        for (const char* name : kUnlocked) {
            ASSERT_EQ(sql(m_store, std::string("UPDATE user_default SET value = 1 WHERE key = '") + name + "'"), "");
        }
        ASSERT_EQ(unlockedCount(m_store), 3);
    }

    fs::path m_dir;
    fs::path m_store;
    std::string m_output;
};

// Another process holds the store exclusively, as a backup tool or a second copy of the game
// might, for the given time; returns once the lock is taken.
pid_t holdStore(const fs::path& store, int millis)
{
    int ready[2];
    if (pipe(ready) != 0) {
        return -1;
    }
    pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        sqlite3* db = nullptr;
        sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        bool held = sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM user_default;",
                                 nullptr, nullptr, nullptr) == SQLITE_OK;
        if (write(ready[1], held ? "1" : "0", 1) != 1) {
            _exit(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(millis));
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        _exit(0);
    }
    close(ready[1]);
    char held = '0';
    if (read(ready[0], &held, 1) != 1 || held != '1') {
        child = -1;
    }
    close(ready[0]);
    return child;
}

// Held shorter than the store waits: the launch waits and reads. Held longer: the launch plays
// on without setting the store up, and the rewards are still there once it is released.
TEST_F(LaunchFaults, AStoreHeldByAnotherProcessAtLaunchKeepsEveryReward)
{
    struct Case {
        int heldMillis;
        const char* options;
        bool readAtLaunch;
    };
    constexpr Case kCases[] = {
        {2500, "--frames 60", true},
        {6500, "--frames 60", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.heldMillis) + " ms, " + c.options);
        fs::remove_all(m_dir / "data");
        makePlayedStore();
        pid_t holder = holdStore(m_store, c.heldMillis);
        ASSERT_GT(holder, 0);
        EXPECT_EQ(run(c.options), 0) << m_output;
        int status = 0;
        waitpid(holder, &status, 0);
        EXPECT_EQ(unlockedCount(m_store), 3) << m_output;
        EXPECT_EQ(m_output.find("the store cannot be read") == std::string::npos, c.readAtLaunch) << m_output;
    }
}

} // namespace
