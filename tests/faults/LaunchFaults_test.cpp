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

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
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

// The first column of a query's first row, or -1 when there is none or the store cannot be read.
int queryNumber(const fs::path& store, const char* text)
{
    sqlite3* db = nullptr;
    int number = -1;
    sqlite3_stmt* query = nullptr;
    if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, text, -1, &query, nullptr) == SQLITE_OK && sqlite3_step(query) == SQLITE_ROW) {
        number = sqlite3_column_int(query, 0);
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return number;
}

// How many reward items the store holds as unlocked, or -1 when it cannot be read.
int unlockedCount(const fs::path& store)
{
    return queryNumber(store, "SELECT count(*) FROM user_default WHERE key LIKE '%.png' AND value = 1");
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

    // Starts mellivo headless in the scratch folder, its output read into m_output. A file-size
    // limit (bytes, 0 for none) comes with the signal's default action, as a shell gives it.
    pid_t start(const std::vector<std::string>& options, rlim_t fileLimit = 0)
    {
        std::vector<std::string> args = {MELLIVO_BINARY_DIR "/mellivo", "--headless",    "--data-dir",
                                         (m_dir / "data").string(),     "--storage-dir", (m_dir / "storage").string()};
        args.insert(args.end(), options.begin(), options.end());
        int out[2];
        if (pipe(out) != 0) {
            return -1;
        }
        pid_t child = fork();
        if (child == 0) {
            dup2(out[1], 1);
            dup2(out[1], 2);
            close(out[0]);
            close(out[1]);
            signal(SIGXFSZ, SIG_DFL);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            if (fileLimit > 0) {
                rlimit limit{fileLimit, fileLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            if (chdir(m_dir.c_str()) != 0) {
                _exit(126);
            }
            std::vector<char*> argv;
            for (std::string& arg : args) {
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        m_output.clear();
        m_reader = std::thread([this, fd = out[0]] {
            char buffer[4096];
            for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR);) {
                std::lock_guard<std::mutex> lock(m_outputLock);
                m_output.append(buffer, static_cast<size_t>(std::max<ssize_t>(n, 0)));
            }
            close(fd);
        });
        return child;
    }

    // The exit code, or 1000 + the signal that ended it.
    int finish(pid_t child)
    {
        int status = 0;
        waitpid(child, &status, 0);
        if (m_reader.joinable()) {
            m_reader.join();
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }

    // As finish, but a program still running after the time is killed: -1.
    int finishWithin(pid_t child, Clock::duration time)
    {
        const auto deadline = Clock::now() + time;
        int status = 0;
        pid_t ended = 0;
        while ((ended = waitpid(child, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (ended == 0) {
            kill(child, SIGKILL);
            finish(child);
            return -1;
        }
        if (m_reader.joinable()) {
            m_reader.join();
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }

    int run(const std::vector<std::string>& options, rlim_t fileLimit = 0) { return finish(start(options, fileLimit)); }

    std::string scriptFile(const std::string& text)
    {
        fs::path path = m_dir / "script.txt";
        std::ofstream(path) << text;
        return path.string();
    }

    // A player who has played before: the store set up by a first launch, three rewards won.
    void makePlayedStore()
    {
        ASSERT_EQ(run({"--size", "160x120", "--frames", "2"}), 0) << m_output;
        for (const char* name : kUnlocked) {
            ASSERT_EQ(sql(m_store, std::string("UPDATE user_default SET value = 1 WHERE key = '") + name + "'"), "");
        }
        ASSERT_EQ(unlockedCount(m_store), 3);
    }

    fs::path m_dir;
    fs::path m_store;
    std::mutex m_outputLock;
    std::string m_output;
    std::thread m_reader;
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
        bool held =
            sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM user_default;",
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
        bool readAtLaunch;
    };
    constexpr Case kCases[] = {{2500, true}, {6500, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.heldMillis) + " ms");
        fs::remove_all(m_dir / "data");
        makePlayedStore();
        pid_t holder = holdStore(m_store, c.heldMillis);
        ASSERT_GT(holder, 0);
        EXPECT_EQ(run({"--size", "160x120", "--frames", "60"}), 0) << m_output;
        int status = 0;
        waitpid(holder, &status, 0);
        EXPECT_EQ(unlockedCount(m_store), 3) << m_output;
        EXPECT_EQ(m_output.find("the store cannot be read") == std::string::npos, c.readAtLaunch) << m_output;
    }
}

// Everything the program wrote that is not a whole photo or the store's files: left-overs.
std::vector<std::string> leftOvers(const fs::path& dir)
{
    std::vector<std::string> found;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".part") != std::string::npos || name.rfind(".album-", 0) == 0) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

// A file-size limit refuses writes; it must not kill the game. A photo bigger than the limit
// fails with its message and leaves nothing behind; the store keeps every reward, and a first
// launch whose set-up is refused is set up by the next launch with room.
TEST_F(LaunchFaults, AFileSizeLimitRefusesWritesWithoutEndingTheGame)
{
    makePlayedStore();
    const std::string photoRoad =
        scriptFile("wait 4.5\ntap 512 384\nwait 3\nexpect-scene GameSelectLayer\ntap 172 706\nwait 1\n"
                   "expect-log \"was not saved\"\n");
    EXPECT_EQ(run({"--dt", "0.1", "--script", photoRoad}, 64 * 1024), 0) << m_output;
    EXPECT_EQ(leftOvers(m_dir), std::vector<std::string>{});
    EXPECT_EQ(unlockedCount(m_store), 3) << m_output;

    fs::remove_all(m_dir / "data");
    EXPECT_EQ(run({"--size", "160x120", "--frames", "30"}, 8 * 1024), 0) << m_output;
    EXPECT_EQ(run({"--size", "160x120", "--frames", "2"}), 0) << m_output;
    EXPECT_EQ(queryNumber(m_store, "SELECT value FROM user_default WHERE key = 'kItemManagerFirstInstallInitKey'"), 1);
    EXPECT_EQ(unlockedCount(m_store), 0);
}

// True once the process runs SDL's sound thread, which used to take the stop signals.
bool soundStarted(pid_t pid)
{
    std::error_code ec;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        if (readFile(task.path() / "comm").rfind("SDLAudio", 0) == 0) {
            return true;
        }
    }
    return false;
}

// A stop signal ends a headless run with sound playing at once, with the shell's status for it,
// the store closed with every reward in it.
TEST_F(LaunchFaults, AStopSignalEndsAHeadlessRunWithTheStoreIntact)
{
    makePlayedStore();
    const std::string longRun = scriptFile("wait 100000\n");
    for (int stop : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(stop));
        pid_t game = start({"--size", "160x120", "--script", longRun});
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (!soundStarted(game) && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(soundStarted(game));
        kill(game, stop);
        EXPECT_EQ(finishWithin(game, std::chrono::seconds(2)), 128 + stop) << m_output;
        EXPECT_EQ(unlockedCount(m_store), 3) << m_output;
    }
}

// A launch clears what saves cut short by a kill left; a clean exit leaves the store as one file.
TEST_F(LaunchFaults, ALaunchClearsLeftOversAndAnExitLeavesTheStoreAsOneFile)
{
    makePlayedStore();
    fs::create_directories(m_dir / "storage" / "Mellivo");
    const fs::path leftOvers[] = {m_dir / "storage" / "Mellivo" / ".1766690000123.jpg.part",
                                  m_dir / "data" / ".album-1766690000123.jpg",
                                  m_dir / "data" / ".album-1766690000124.jpg.part"};
    for (const fs::path& file : leftOvers) {
        std::ofstream(file) << "half a photo";
        fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1));
    }
    ASSERT_EQ(run({"--size", "160x120", "--frames", "30"}), 0) << m_output;
    for (const fs::path& file : leftOvers) {
        EXPECT_FALSE(fs::exists(file)) << file;
    }
    EXPECT_FALSE(fs::exists(m_store.string() + "-wal"));
    EXPECT_FALSE(fs::exists(m_store.string() + "-shm"));
    EXPECT_EQ(unlockedCount(m_store), 3);
}

bool haveProgram(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The window host under a virtual X server: SIGTERM once the window is up and sound runs.
TEST_F(LaunchFaults, SigtermEndsTheWindowHostWithTheStoreIntact)
{
    if (!haveProgram("xvfb-run") || !haveProgram("xdotool")) {
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    }
    makePlayedStore();
    const fs::path drive = m_dir / "drive.sh";
    std::ofstream(drive) << "SDL_AUDIODRIVER=dummy '" MELLIVO_BINARY_DIR "/mellivo' --data-dir '"
                         << (m_dir / "data").string() << "' --storage-dir '" << (m_dir / "storage").string() << "' >'"
                         << (m_dir / "output.txt").string() << "' 2>&1 &\n"
                         << "game=$!\n"
                            "xdotool search --sync --name '^Mellivo$' >/dev/null\n"
                            "sleep 1.5\n"
                            "sent=$(date +%s%N)\n"
                            "kill -TERM \"$game\"\n"
                            "wait \"$game\"\n"
                            "echo \"$? $(( ($(date +%s%N) - sent) / 1000000 ))\" >'"
                         << (m_dir / "status.txt").string() << "'\n";
    const std::string command =
        "timeout -k 5 40 xvfb-run -a -s '-screen 0 1280x1024x24' sh '" + drive.string() + "' >/dev/null 2>&1";
    std::system(command.c_str());
    std::istringstream status(readFile(m_dir / "status.txt"));
    int code = -1;
    long millis = -1;
    status >> code >> millis;
    EXPECT_EQ(code, 128 + SIGTERM) << readFile(m_dir / "output.txt");
    EXPECT_GE(millis, 0);
    EXPECT_LT(millis, 2000);
    EXPECT_EQ(unlockedCount(m_store), 3);
}

} // namespace
