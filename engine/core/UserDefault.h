// The user-defaults store: typed values under string keys, kept between runs in one SQLite
// database in the writable directory. Every set is committed to disk before it returns.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class UserDefault {
public:
    static constexpr const char* kFileName = "UserDefault.sqlite";

    // Opens the store on first use. A file that is damaged (or that we may not read) is renamed
    // to "<file>.damaged-YYYYMMDD-HHMMSS" (UTC), logged, and a fresh store is started; a store that
    // cannot be opened at all (no such directory, read-only directory) reads defaults and refuses sets.
    static UserDefault* getInstance();

    // Absent keys, keys holding a value of another kind and an unusable store read as the default.
    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");

    // What a read found. Unreadable (busy past the wait, or a store that cannot be used) is not
    // Absent: whoever acts on a key's absence must not take the one for the other.
    enum class Lookup { Found, Absent, Unreadable };
    // Found: value holds the key's value (numbers other than 0 are true). Absent or Unreadable:
    // value is left alone. A key holding text reads as Absent, as for getBoolForKey.
    Lookup lookupBool(const std::string& key, bool& value);

    // Each set is its own transaction, synced to disk before it returns: true means the value
    // survives a crash or a power loss. False (logged) means nothing was changed.
    bool setBoolForKey(const std::string& key, bool value);
    bool setIntegerForKey(const std::string& key, int value);
    bool setFloatForKey(const std::string& key, float value);
    bool setDoubleForKey(const std::string& key, double value);
    bool setStringForKey(const std::string& key, const std::string& value);
    // Sets every key to its value in one transaction, synced once: all of them are stored or
    // (false, logged) none. Far cheaper than one set a key when many are written together.
    using BoolValues = std::vector<std::pair<std::string, bool>>;
    bool setBoolsForKeys(const BoolValues& values);

    // Sets are durable already; flush also folds the write-ahead log into the database file.
    // True when the store is open and everything set so far is on disk.
    bool flush();

    // At the program's end: closes the database, which folds the write-ahead log in and removes
    // the -wal and -shm files. The next use opens it again.
    void closeStore();

    // For tests and the host setup: closes the store and points it at another database file,
    // opened on first use; its directory must exist. An empty path means the default file in
    // FileUtils' writable directory (created there when missing).
    void resetForPath(const std::string& filePath);
    // The database file in use (or to be used on first access).
    std::string getFilePath() const;
    // True when the store could be opened; opens it on first call.
    bool isAvailable();

    // Called after every commit that stored something: a host whose files live in memory (the
    // browser) carries the store on to lasting storage from there. nullptr for none.
    using CommitListener = void (*)();
    static void setCommitListener(CommitListener listener);

private:
    // Suspect: SQLite ran out of memory reading an existing file, which a damaged record causes
    // as well as a real shortage; tried again before the file is called damaged.
    enum class OpenResult { Ok, Damaged, Suspect, Failed };
    enum class Kind { Integer, Real, Text };
    struct Value;

    UserDefault() = default;

    bool ensureOpen(bool retry);
    bool open();
    OpenResult tryOpen(std::string& reason);
    bool moveAside(const std::string& reason);
    bool rebuildIndexes(const std::string& problem);
    void close();

    Lookup readValue(const std::string& key, Value& out);
    bool writeValue(const std::string& key, const Value& value);
    // One pass of setBoolsForKeys: the sqlite result of the step that failed, or SQLITE_OK.
    int writeBoolsOnce(const BoolValues& values, std::string& failedAt);
    bool recoverIfDamaged(int resultCode);
    void logFailure(const char* what, const std::string& key);

    std::string m_filePath; // empty: the default file
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_select = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    bool m_triedOpen = false;
};

} // namespace engine
