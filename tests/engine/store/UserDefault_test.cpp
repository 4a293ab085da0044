/*
 * Exercises the SQLite-backed key/value store behind the UserDefault singleton against real files:
 * typed round trips, commits, a killed writer, damaged databases, unwritable places and a full
 * disk. The fixture points the one shared store at a file in the test's own directory; tests write
 * through it, turn it to another path or back with resetForPath, and compare what is read with
 * what was written. The store, the clock source and the log ring outlive a single test, so
 * TearDown turns the store away and clears the clock, and log checks look only past a mark taken
 * just before the step under test.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/core/UserDefault.h"

namespace {

namespace fs = std::filesystem;
using engine::LogRing;
using engine::UserDefault;

// A file that cannot be opened reads as an empty string, because the stream iterator then equals
// the end iterator at once.
std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the
// caller can open the file straight away.
void writeBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Replaces the file with a database of another schema holding "sound" = false where it can.
void makeForeignStore(const std::string& file, const char* schema)
{
    // Without the removal SQLite would open the existing store, and CREATE TABLE would fail on the
    // user_default table already in it.
    fs::remove(file);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    // SQLite allocates the message, so it is released with its own function, which also accepts
    // the null left by a successful exec.
    sqlite3_free(message);
    sqlite3_close(db);
}

// Every test gets a fresh directory of its own and leaves the store closed.
class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and process id keep parallel test processes apart; the removal below
        // clears what an earlier run with the same id may have left.
        dir = fs::path(::testing::TempDir()) /
              ("mellivo-store-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / UserDefault::kFileName).string();
        store->resetForPath(path);
    }
    void TearDown() override
    {
        // The store leaves the test's database before the directory is deleted, so that no open
        // session is left on files that are about to vanish.
        store->resetForPath((dir / "closed").string());
        engine::Clock::setWallMillisSource({});
        // A test that stopped early may have left read-only directories behind.
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        // Each directory gets its permissions back before the iterator steps into it; the other
        // order would stop at the first unreadable one. The error_code overloads keep a failed
        // cleanup from throwing out of TearDown.
        for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(dir, ec);
    }
    // Ends the current session and starts another on the same file, so the reads that follow show
    // what reached the disk.
    void reopen() { store->resetForPath(path); }
    // Lists the databases moved aside directly in dir. Their -wal and -shm companions are skipped
    // so that one damaged store counts once, and the result is sorted because directory order is
    // unspecified.
    std::vector<fs::path> asideFiles() const
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name.find(".damaged-") != std::string::npos && name.find("-wal") == std::string::npos &&
                name.find("-shm") == std::string::npos) {
                found.push_back(entry.path());
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    // The same object serves every test in the process and is not owned by the fixture.
    UserDefault* store = UserDefault::getInstance();
    fs::path dir;
    std::string path;
};

TEST_F(UserDefaultTest, TypedValuesHaveDefaultsRoundTripAndSurviveAReopen)
{
    EXPECT_TRUE(store->getBoolForKey("sound", true));
    EXPECT_FALSE(store->getBoolForKey("sound"));
    EXPECT_EQ(store->getIntegerForKey("count", 7), 7);
    EXPECT_EQ(store->getFloatForKey("f", 1.5f), 1.5f);
    EXPECT_EQ(store->getDoubleForKey("d", -2.25), -2.25);
    EXPECT_EQ(store->getStringForKey("s", "none"), "none");

    // Keys and values are data: quotes and SQL in them are stored as they are.
    const std::string trickyKey = "Dress/maozi/3.png'); DROP TABLE user_default; --";
    const std::string trickyValue = "it's \"quoted\"\n; DELETE FROM user_default";
    ASSERT_TRUE(store->setBoolForKey("sound", false));
    ASSERT_TRUE(store->setBoolForKey("Dress/chibang/1.png", true));
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, so
    // negating that literal would give a wider type.
    ASSERT_TRUE(store->setIntegerForKey("count", -2147483647 - 1));
    ASSERT_TRUE(store->setFloatForKey("f", 0.1f));
    ASSERT_TRUE(store->setDoubleForKey("d", 1e300));
    ASSERT_TRUE(store->setStringForKey("s", ""));
    ASSERT_TRUE(store->setStringForKey(trickyKey, trickyValue));
    ASSERT_TRUE(store->setIntegerForKey("overwritten", 1));
    ASSERT_TRUE(store->setStringForKey("overwritten", "now text"));
    ASSERT_TRUE(store->flush());

    // The first pass reads in the session that wrote the values, the second after the reopen at
    // the end of the loop body. The reopen after the second pass gives the final check for moved
    // files one more opening to cover.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "same session" : "after a reopen");
        EXPECT_FALSE(store->getBoolForKey("sound", true));
        EXPECT_TRUE(store->getBoolForKey("Dress/chibang/1.png"));
        EXPECT_EQ(store->getIntegerForKey("count"), -2147483647 - 1);
        // Exact comparison is right here: a float widened to SQLite's double and narrowed again
        // gives back the same value.
        EXPECT_EQ(store->getFloatForKey("f"), 0.1f);
        EXPECT_EQ(store->getDoubleForKey("d"), 1e300);
        // A stored empty string counts as a value, so it wins over the default.
        EXPECT_EQ(store->getStringForKey("s", "default"), "");
        EXPECT_EQ(store->getStringForKey(trickyKey), trickyValue);
        EXPECT_EQ(store->getStringForKey("overwritten"), "now text");
        // A value of another kind reads as the default; numbers read across numeric kinds.
        EXPECT_TRUE(store->getBoolForKey("overwritten", true));
        EXPECT_EQ(store->getIntegerForKey("s", 5), 5);
        // 1e300 is far outside the range of int, and the read is clamped to the largest int
        // instead of falling back to the default.
        EXPECT_EQ(store->getIntegerForKey("d"), 2147483647);
        EXPECT_EQ(store->getStringForKey("count"), "-2147483648");
        reopen();
    }
    EXPECT_TRUE(asideFiles().empty());
}

TEST_F(UserDefaultTest, EverySetIsCommittedAndFlushFoldsItIntoTheDatabaseFile)
{
    ASSERT_TRUE(store->setBoolForKey("Beehive/1.png", true));
    // A second connection sees the value before any flush: the set was committed at once.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(other, "SELECT value FROM user_default WHERE key = 'Beehive/1.png'", -1, &query, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(query, 0), 1);
    // The statement goes first, since sqlite3_close refuses to close a connection that still has
    // one. A read left open could also keep the flush below from folding the whole log into the
    // file.
    sqlite3_finalize(query);
    sqlite3_close(other);

    // After flush the database file alone, copied without its log, holds the value.
    ASSERT_TRUE(store->setIntegerForKey("later", 42));
    ASSERT_TRUE(store->flush());
    const fs::path copyDir = dir / "copy";
    fs::create_directories(copyDir);
    fs::copy_file(path, copyDir / UserDefault::kFileName);
    store->resetForPath((copyDir / UserDefault::kFileName).string());
    EXPECT_TRUE(store->getBoolForKey("Beehive/1.png"));
    EXPECT_EQ(store->getIntegerForKey("later"), 42);
}

// A child process writes numbered rounds and reports each one over a pipe only after its three
// sets and the flush have succeeded. The parent kills it in mid-stream and then demands every
// reported round from the file.
TEST_F(UserDefaultTest, WritesAcknowledgedBeforeASigkillAreAllThere)
{
    int ack[2];
    ASSERT_EQ(::pipe(ack), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ack[0]);
        UserDefault* writer = UserDefault::getInstance();
        writer->resetForPath(path);
        for (int i = 0;; ++i) {
            const bool stored = writer->setIntegerForKey("count", i) &&
                                writer->setStringForKey("entry" + std::to_string(i), "value" + std::to_string(i)) &&
                                writer->setBoolForKey("unlocked" + std::to_string(i), true) && writer->flush();
            // The number is sent only once the whole round is stored, and so small a pipe write
            // arrives in one piece. On failure the child leaves with _exit, so it never runs the
            // parent's remaining tests or cleanup.
            if (!stored || ::write(ack[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) {
                ::_exit(2);
            }
        }
    }
    ::close(ack[1]);
    int last = -1;
    int acknowledged = 0;
    // The loop ends when the last write end of the pipe closes, which is why the parent closed its
    // own copy first. Reports already in the pipe are still read after the kill, so last can end
    // above 120.
    while (::read(ack[0], &acknowledged, sizeof acknowledged) == static_cast<ssize_t>(sizeof acknowledged)) {
        last = acknowledged;
        if (acknowledged == 120) {
            ::kill(child, SIGKILL); // lands somewhere in the middle of the next writes
        }
    }
    ::close(ack[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped on its own";
    ASSERT_GE(last, 120);

    const size_t mark = LogRing::mark();
    reopen();
    ASSERT_TRUE(store->isAvailable());
    const int count = store->getIntegerForKey("count", -1);
    // The kill may land after the next round stored its count but before it was reported. With 123
    // as the last report, count is 123 or 124; 125 would need a report of 124, which would have
    // been read.
    EXPECT_TRUE(count == last || count == last + 1) << "count " << count << ", acknowledged " << last;
    for (int i = 0; i <= last; ++i) {
        ASSERT_EQ(store->getStringForKey("entry" + std::to_string(i)), "value" + std::to_string(i)) << i;
        ASSERT_TRUE(store->getBoolForKey("unlocked" + std::to_string(i))) << i;
    }
    // Picking up after a killed writer is ordinary work for the store: it must neither log about
    // it nor move the file.
    EXPECT_FALSE(LogRing::containsSince(mark, "UserDefault"));
    EXPECT_TRUE(asideFiles().empty());
}

TEST_F(UserDefaultTest, DamagedStoreIsMovedAsideAndTheGameStartsFresh)
{
    engine::Clock::setWallMillisSource([] { return int64_t{1714564800000}; }); // 2024-05-01 12:00:00 UTC
    struct Row {
        const char* what;
        void (*damage)(const std::string& file);
    };
    // Each row gets the path of a closed, complete store and spoils it in its own way. The lambdas
    // capture nothing, so they convert to the plain function pointer in Row.
    const Row rows[] = {
        {"garbage bytes", [](const std::string& file) { writeBytes(file, std::string(3000, '\x5a') + "not a store"); }},
        {"truncated file", [](const std::string& file) { fs::resize_file(file, fs::file_size(file) / 2); }},
        {"header wiped",
         [](const std::string& file) {
             std::string bytes = readBytes(file);
             // The first 100 bytes of an SQLite database are its header, starting with the string
             // that identifies the format.
             std::fill(bytes.begin(), bytes.begin() + 100, '\0');
             writeBytes(file, bytes);
         }},
        {"write version from the future",
         [](const std::string& file) {
             std::string bytes = readBytes(file);
             // Byte 18 of the header is the file format write version, where SQLite knows 1
             // (rollback journal) and 2 (write-ahead log).
             bytes[18] = '\x07';
             writeBytes(file, bytes);
         }},
        {"schema format from the future",
         [](const std::string& file) {
             std::string bytes = readBytes(file);
             // Bytes 44 to 47 hold the schema format as a big-endian number, and 4 is the highest
             // defined. The explicit length is needed because the text starts with zero bytes,
             // which would otherwise end it at once.
             bytes.replace(44, 4, std::string("\0\0\0\x05", 4));
             writeBytes(file, bytes);
         }},
        // Hand-made or foreign files: they open, but refuse writes this store makes.
        {"a CHECK constraint",
         [](const std::string& file) {
             // A bool is stored as 0 or 1, so this constraint refuses either one. That is also why
             // no "sound" row is put in.
             makeForeignStore(file,
                              "CREATE TABLE user_default (key TEXT PRIMARY KEY NOT NULL, value CHECK (value > 5));");
         }},
        {"a NOT NULL column",
         [](const std::string& file) {
             // A write that supplies just a key and a value leaves the third column null, which
             // the table refuses.
             makeForeignStore(file,
                              "CREATE TABLE user_default (key TEXT PRIMARY KEY NOT NULL, value, changed NOT NULL);"
                              "INSERT INTO user_default VALUES ('sound', 0, 1);");
         }},
        {"unique values",
         [](const std::string& file) {
             // The two rows already use up 0 and 1, so a bool under a third key would collide.
             makeForeignStore(file, "CREATE TABLE user_default (key TEXT PRIMARY KEY NOT NULL, value UNIQUE);"
                                    "INSERT INTO user_default VALUES ('sound', 0), ('Dress/qunzi/7.png', 1);");
         }},
        {"a trigger",
         [](const std::string& file) {
             makeForeignStore(
                 file, "CREATE TABLE user_default (key TEXT PRIMARY KEY NOT NULL, value);"
                       "INSERT INTO user_default VALUES ('sound', 0);"
                       "CREATE TRIGGER no_writes BEFORE UPDATE ON user_default BEGIN SELECT RAISE(ABORT, 'no'); END;");
         }},
        {"another table beside ours",
         [](const std::string& file) {
             // Here user_default itself has the expected shape; the extra table alone marks the
             // file as foreign.
             makeForeignStore(file, "CREATE TABLE user_default (key TEXT PRIMARY KEY NOT NULL, value);"
                                    "INSERT INTO user_default VALUES ('sound', 0); CREATE TABLE things (a, b);");
         }},
    };
    std::vector<std::string> damagedBytes;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A store big enough to span many pages, all folded into the file.
        for (int i = 0; i < 300; ++i) {
            ASSERT_TRUE(store->setStringForKey("Dress/qunzi/" + std::to_string(i) + ".png", std::string(40, 'x')));
        }
        // The value stored is the opposite of the default asked for after the damage, so a true
        // read there can only come from a fresh store.
        ASSERT_TRUE(store->setBoolForKey("sound", false));
        store->resetForPath((dir / "closed").string()); // the last close removes the log files
        // With no log beside it, the database file holds everything, and the damage cannot be made
        // good from the log on the next open.
        ASSERT_FALSE(fs::exists(path + "-wal"));
        row.damage(path);
        damagedBytes.push_back(readBytes(path));

        const size_t mark = LogRing::mark();
        reopen();
        EXPECT_TRUE(store->getBoolForKey("sound", true)); // fresh: the default again
        EXPECT_TRUE(LogRing::containsSince(mark, "is damaged"));
        EXPECT_TRUE(LogRing::containsSince(mark, "moved aside"));
        // The fresh store must also take writes and keep them over a reopen, while the old entries
        // stay gone.
        ASSERT_TRUE(store->setBoolForKey("sound", false));
        reopen();
        EXPECT_FALSE(store->getBoolForKey("sound", true));
        EXPECT_EQ(store->getStringForKey("Dress/qunzi/1.png"), "");
        store->resetForPath((dir / "closed").string());
        // The next row needs a new file at the same path; the store is turned away first so that
        // it does not hold the one being deleted.
        fs::remove(path);
        reopen();
    }

    // Every damaged file is kept, byte for byte, under its own time-stamped name.
    const std::vector<fs::path> aside = asideFiles();
    ASSERT_EQ(aside.size(), std::size(rows));
    const std::string stem = std::string(UserDefault::kFileName) + ".damaged-20240501-120000";
    for (size_t i = 0; i < damagedBytes.size(); ++i) {
        // The fixed clock gives every row the same second, so later names get a counter: row 0 has
        // the bare stem, row 1 ends in "-2", row 2 in "-3".
        const fs::path expected = dir / (i == 0 ? stem : stem + "-" + std::to_string(i + 1));
        // Comparing inside EXPECT_TRUE makes a mismatch print the file name instead of two whole
        // databases.
        EXPECT_TRUE(readBytes(expected) == damagedBytes[i]) << expected;
    }
}

// Runs the checks in a child process as an unprivileged user, so that directory permissions
// hold even when the tests run as the superuser. Returns the child's exit status (0: all held).
int runUnprivileged(const std::function<int()>& checks)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // The group has to change first, because after setuid the process no longer has the right
        // to change it.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(100);
        }
        ::_exit(checks());
    }
    // An exit status carries eight bits, so checks should return small numbers: 100 means the
    // rights could not be dropped, 101 that fork or wait failed, and 128 plus the signal number
    // that the child was killed.
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        return 101;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(UserDefaultTest, AKeyIndexThatLostRowsIsRebuiltAndEveryValueKept)
{
    // Found by fuzzing: a store whose key index misses rows. Unmended, a set of such a key
    // reported success while reads went on finding the old value.
    store->resetForPath((dir / "closed").string());
    // copy_file throws if the target exists, so this relies on no database having been left at
    // path by the fixture's own opening.
    fs::copy_file(fs::path(MELLIVO_SOURCE_DIR) / "fuzz/corpus/store/index-missing-rows.sqlite", path);
    const size_t mark = LogRing::mark();
    reopen();
    EXPECT_TRUE(store->getBoolForKey("sound", false));
    EXPECT_TRUE(store->getBoolForKey("Work/color/2.png", false));
    EXPECT_EQ(store->getStringForKey("name"), "bee");
    EXPECT_TRUE(LogRing::containsSince(mark, "had a damaged index"));
    // This damage is mended in place, unlike the kinds that get a file moved aside.
    EXPECT_TRUE(asideFiles().empty());
    // A true read after the reopen, against a default of false, shows that the write reached the
    // row that lookups find.
    ASSERT_TRUE(store->setBoolForKey("Dress/maozi/3.png", true));
    reopen();
    EXPECT_TRUE(store->getBoolForKey("Dress/maozi/3.png", false));
    EXPECT_FLOAT_EQ(store->getFloatForKey("volume"), 0.5f);
}

TEST_F(UserDefaultTest, StoreThatCannotBeWrittenIsLoggedReadsDefaultsAndIsNeverMoved)
{
    // A store written earlier, in a directory that has become read-only since.
    const fs::path kept = dir / "read-only-with-store";
    fs::create_directories(kept);
    store->resetForPath((kept / UserDefault::kFileName).string());
    ASSERT_TRUE(store->setBoolForKey("sound", false));
    store->resetForPath((dir / "closed").string());
    // Taken while the store is closed, for the byte comparison at the end.
    const std::string keptBytes = readBytes(kept / UserDefault::kFileName);

    const fs::path empty = dir / "read-only";
    fs::create_directories(empty);
    writeBytes(dir / "plain-file", "x");
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    // Everyone keeps read and search rights on dir, so a child that gave up the superuser can
    // still reach the paths below it.
    fs::permissions(dir, readOnly | fs::perms::owner_write);
    fs::permissions(empty, readOnly);
    fs::permissions(kept, readOnly);
    fs::permissions(kept / UserDefault::kFileName, readOnly);

    struct Row {
        const char* what;
        fs::path file;
    };
    const Row rows[] = {
        {"read-only directory", empty / UserDefault::kFileName},
        {"read-only directory with a store", kept / UserDefault::kFileName},
        {"directory is a file", dir / "plain-file" / UserDefault::kFileName},
        {"directory is missing", dir / "missing" / UserDefault::kFileName},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each bit stands for one broken expectation, so 0 means all held: 12, for instance, says
        // that flush claimed success (4) and that the failed set was not logged (8). The highest
        // sum is 63, clear of the helper's own codes from 100 up. The child works on its forked
        // copy of the store and log, so the parent's stay as they were.
        const int failed = runUnprivileged([&] {
            UserDefault* child = UserDefault::getInstance();
            const size_t mark = LogRing::mark();
            child->resetForPath(row.file.string());
            int bits = 0;
            bits |= child->isAvailable() ? 1 : 0;
            bits |= child->setBoolForKey("sound", true) ? 2 : 0;
            bits |= child->flush() ? 4 : 0;
            bits |= LogRing::containsSince(mark, "storing \"sound\" failed") ? 0 : 8;
            bits |= LogRing::containsSince(mark, "moved aside") ? 16 : 0;
            bits |= child->getBoolForKey("missing key", true) ? 0 : 32;
            return bits;
        });
        EXPECT_EQ(failed, 0);
    }
    // Nothing was created, moved or changed.
    EXPECT_TRUE(fs::is_empty(empty));
    EXPECT_EQ(readBytes(kept / UserDefault::kFileName), keptBytes);
    EXPECT_TRUE(asideFiles().empty());
}

TEST_F(UserDefaultTest, FailingWriteIsLoggedReturnsFalseAndLeavesTheStoreConsistent)
{
    ASSERT_TRUE(store->setIntegerForKey("count", 1));
    ASSERT_TRUE(store->setStringForKey("name", "first"));

    // No write may reach past the first byte of any file, as on a full disk.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Once it is ignored
    // the write fails with an error instead, so this must come before the limit is set.
    auto* previous = ::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    // Only the soft limit drops. The hard limit stays, so a process without special rights can
    // raise the soft one again.
    tiny.rlim_cur = 1;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const size_t mark = LogRing::mark();
    // The results are kept and checked after the limit is lifted, because an ASSERT here would
    // return with the limit still in force for later tests.
    const bool stored = store->setIntegerForKey("count", 2);
    const bool storedNew = store->setStringForKey("name", std::string(5000, 'y'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);

    EXPECT_FALSE(stored);
    EXPECT_FALSE(storedNew);
    EXPECT_TRUE(LogRing::containsSince(mark, "storing \"count\" failed"));
    EXPECT_EQ(store->getIntegerForKey("count"), 1);
    EXPECT_EQ(store->getStringForKey("name"), "first");
    // The same session must take writes again once there is room, without a reopen.
    ASSERT_TRUE(store->setIntegerForKey("count", 3));
    reopen();
    EXPECT_EQ(store->getIntegerForKey("count"), 3);
    EXPECT_EQ(store->getStringForKey("name"), "first");
    EXPECT_TRUE(asideFiles().empty());
}

} // namespace

namespace {

TEST_F(UserDefaultTest, ManyKeysAreStoredInOneCommitOrNoneOfThem)
{
    UserDefault::BoolValues values;
    for (int i = 1; i <= 40; ++i) {
        values.emplace_back("Dress/maozi/" + std::to_string(i) + ".png", i % 2 == 0);
    }
    // values[3] is "Dress/maozi/4.png", which the batch sets to true. Storing false first makes
    // the batch replace an existing row as well as add new ones.
    ASSERT_TRUE(store->setBoolForKey(values[3].first, false));
    ASSERT_TRUE(store->setBoolsForKeys(values));
    reopen();
    for (const auto& [key, value] : values) {
        // The default is the opposite of the expected value, so a missing key cannot pass for a
        // stored one.
        EXPECT_EQ(store->getBoolForKey(key, !value), value) << key;
    }

    // A disk that takes no more bytes: the whole batch fails and every old value stays.
    UserDefault::BoolValues more;
    // Every old key is flipped, so even a partly stored batch would show up in the reads after the
    // reopen.
    for (const auto& [key, value] : values) {
        more.emplace_back(key, !value);
    }
    // 400 keys of over 200 characters add more than 80,000 bytes to the batch, so it cannot fit in
    // a handful of pages.
    for (int i = 0; i < 400; ++i) {
        more.emplace_back("extra/" + std::to_string(i) + std::string(200, 'k'), false);
    }
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto* previous = ::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    tiny.rlim_cur = 1;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const size_t mark = LogRing::mark();
    const bool stored = store->setBoolsForKeys(more);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);

    EXPECT_FALSE(stored);
    EXPECT_TRUE(LogRing::containsSince(mark, "none was stored"));
    reopen();
    for (const auto& [key, value] : values) {
        EXPECT_EQ(store->getBoolForKey(key, !value), value) << key;
    }
    EXPECT_TRUE(store->getBoolForKey(more.back().first, true)) << "no extra key was stored (the default shows)";
    EXPECT_TRUE(asideFiles().empty());
}

} // namespace
