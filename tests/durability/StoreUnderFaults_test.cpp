// The reward store under faults: the program killed at random moments while rewards are being
// unlocked, and writes refused as on a full disk. No unlock that was committed may be lost, and
// the store must always open. MELLIVO_KILLS sets the number of kills (scripts/durability: 1,000).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Classes/Reward/ItemManager.h"
#include "engine/base/Log.h"
#include "engine/core/UserDefault.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWorkers = 4;

long fromEnvironment(const char* name, long fallback)
{
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') {
        return fallback;
    }
    long value = std::strtol(text, nullptr, 10);
    return value > 0 ? value : fallback;
}

void writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

std::string readAll(int fd)
{
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return text;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
}

// Reads up to the "READY" line (or the end); what came before it is returned.
std::string readUntilReady(int fd)
{
    std::string text;
    char c = 0;
    while (text.find("READY\n") == std::string::npos) {
        ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        text.push_back(c);
    }
    return text;
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool anyDamagedFile(const fs::path& dir)
{
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().filename().string().find(".damaged-") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The game's side: unlocks random locked rewards for ever, telling the pipe each one that is
// committed (the unlock has returned). Never returns.
[[noreturn]] void unlockForever(const fs::path& store, int out, long seed)
{
    engine::LogRing::setEcho(false);
    engine::UserDefault::getInstance()->resetForPath(store.string());
    srand48(seed);
    ItemManager* items = ItemManager::getInstance();
    writeAll(out, "READY\n");
    for (;;) {
        std::string name = items->getRandomLockedItem();
        if (name == ItemManager::kAwardCupName) {
            writeAll(out, "ALL\n");
            pause();
            continue;
        }
        items->setItemUnlock(name);
        writeAll(out, name + "\n");
    }
}

// One worker: kills a game again and again in its own store and checks what survived. Returns
// "" or what went wrong.
std::string killRepeatedly(const fs::path& dir, int kills, uint32_t seed)
{
    std::mt19937 random(seed);
    fs::path store = dir / engine::UserDefault::kFileName;
    std::set<std::string> committed;
    for (int round = 0; round < kills; ++round) {
        int fds[2];
        if (pipe(fds) != 0) {
            return "no pipe";
        }
        pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            unlockForever(store, fds[1], static_cast<long>(random()));
        }
        close(fds[1]);
        // Mostly among the unlocks, sometimes while the store opens or the first run sets it up.
        std::string reported;
        if (std::uniform_int_distribution<int>(0, 9)(random) != 0) {
            reported = readUntilReady(fds[0]);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(random)));
        ::kill(child, SIGKILL);
        reported += readAll(fds[0]);
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
            return "the unlocking program ended on its own (status " + std::to_string(status) + ")";
        }
        bool all = false;
        for (const std::string& line : linesOf(reported)) {
            if (line == "ALL") {
                all = true;
            } else if (!line.empty() && line != "READY") {
                committed.insert(line);
            }
        }

        engine::UserDefault* defaults = engine::UserDefault::getInstance();
        defaults->resetForPath(store.string());
        if (!defaults->isAvailable() || anyDamagedFile(dir)) {
            return "the store did not open cleanly after kill " + std::to_string(round);
        }
        for (const std::string& name : committed) {
            if (!defaults->getBoolForKey(name, false)) {
                return "kill " + std::to_string(round) + " lost the committed unlock of " + name;
            }
        }
        defaults->resetForPath("");
        // Everything won: start a new player so that the kills keep landing among unlocks.
        if (all || committed.size() == ItemManager::kItemCount) {
            for (const char* suffix : {"", "-wal", "-shm"}) {
                std::error_code ec;
                fs::remove(store.string() + suffix, ec);
            }
            committed.clear();
        }
    }
    return "";
}

class StoreUnderFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("mellivo-faults-" + std::to_string(getpid()));
        fs::create_directories(m_dir);
        engine::LogRing::setEcho(false);
    }
    void TearDown() override
    {
        engine::UserDefault::getInstance()->resetForPath("");
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    fs::path m_dir;
};

TEST_F(StoreUnderFaults, KillsWhileUnlockingNeverLoseACommittedUnlock)
{
    const long kills = fromEnvironment("MELLIVO_KILLS", 200);
    std::vector<pid_t> workers;
    std::vector<int> reports;
    for (int w = 0; w < kWorkers; ++w) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        fs::path dir = m_dir / ("worker-" + std::to_string(w));
        fs::create_directories(dir);
        int share = static_cast<int>(kills / kWorkers + (w < kills % kWorkers ? 1 : 0));
        pid_t worker = fork();
        ASSERT_GE(worker, 0);
        if (worker == 0) {
            close(fds[0]);
            std::string problem = killRepeatedly(dir, share, 7919u * (w + 1));
            writeAll(fds[1], problem);
            _exit(problem.empty() ? 0 : 1);
        }
        close(fds[1]);
        workers.push_back(worker);
        reports.push_back(fds[0]);
    }
    for (size_t w = 0; w < workers.size(); ++w) {
        std::string problem = readAll(reports[w]);
        close(reports[w]);
        int status = 0;
        waitpid(workers[w], &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "worker " << w << ": " << problem;
    }
}

// The game's side with the disk full half-way: returns "" or what went wrong, and writes the
// names it committed to `out`.
std::string unlockUntilTheDiskIsFull(const fs::path& store, int out)
{
    signal(SIGXFSZ, SIG_IGN);
    engine::UserDefault* defaults = engine::UserDefault::getInstance();
    defaults->resetForPath(store.string());
    ItemManager* items = ItemManager::getInstance();
    srand48(11);
    std::vector<std::string> committed;
    for (int i = 0; i < 5; ++i) {
        std::string name = items->getRandomLockedItem();
        items->setItemUnlock(name);
        committed.push_back(name);
    }
    // No file may grow past a few pages now: a full disk.
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    rlimit full = limit;
    full.rlim_cur = 4096;
    if (setrlimit(RLIMIT_FSIZE, &full) != 0) {
        return "cannot limit file sizes";
    }
    size_t mark = engine::LogRing::mark();
    std::string refused;
    for (int i = 0; i < ItemManager::kItemCount && refused.empty(); ++i) {
        std::string name = items->getRandomLockedItem();
        if (defaults->setBoolForKey(name, true)) {
            committed.push_back(name);
        } else {
            refused = name;
            items->setItemUnlock(name);
        }
    }
    if (refused.empty()) {
        return "no write was refused with the disk full";
    }
    if (!engine::LogRing::containsSince(mark, "UserDefault: storing \"" + refused + "\" failed") ||
        !engine::LogRing::containsSince(mark, "ItemManager::setItemUnlock==>could not store " + refused)) {
        return "the refused write was not logged";
    }
    // The game goes on: it still reads what it had and still picks rewards.
    for (const std::string& name : committed) {
        if (!items->isItemUnlocked(name)) {
            return "with the disk full, " + name + " reads as locked";
        }
    }
    if (items->getRandomLockedItem().empty()) {
        return "no reward could be picked with the disk full";
    }
    // Space comes back: the next unlock is stored.
    setrlimit(RLIMIT_FSIZE, &limit);
    items->setItemUnlock(refused);
    if (!items->isItemUnlocked(refused)) {
        return "the store did not recover when space came back";
    }
    committed.push_back(refused);
    std::string list;
    for (const std::string& name : committed) {
        list += name + "\n";
    }
    writeAll(out, list);
    return "";
}

TEST_F(StoreUnderFaults, AFullDiskIsLoggedAndLosesNothingThatWasCommitted)
{
    fs::path store = m_dir / engine::UserDefault::kFileName;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int problems[2];
    ASSERT_EQ(pipe(problems), 0);
    // In a child: the file-size limit must not touch the test process.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        close(problems[0]);
        std::string problem = unlockUntilTheDiskIsFull(store, fds[1]);
        writeAll(problems[1], problem);
        _exit(problem.empty() ? 0 : 1);
    }
    close(fds[1]);
    close(problems[1]);
    std::vector<std::string> committed = linesOf(readAll(fds[0]));
    std::string problem = readAll(problems[0]);
    close(fds[0]);
    close(problems[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << problem;

    engine::UserDefault* defaults = engine::UserDefault::getInstance();
    defaults->resetForPath(store.string());
    ASSERT_TRUE(defaults->isAvailable());
    EXPECT_FALSE(anyDamagedFile(m_dir));
    ASSERT_GT(committed.size(), 5u);
    for (const std::string& name : committed) {
        EXPECT_TRUE(defaults->getBoolForKey(name, false)) << name;
    }
}

} // namespace
