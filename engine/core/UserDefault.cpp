#include "engine/core/UserDefault.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS user_default (key TEXT PRIMARY KEY NOT NULL, value)";
// The schema that statement leaves, as SQLite keeps it: the table and its key's index.
struct SchemaRow {
    const char* type;
    const char* name;
    const char* sql; // null: none, as for the index a primary key makes
};
constexpr SchemaRow kOurSchema[] = {
    {"table", "user_default", "CREATE TABLE user_default (key TEXT PRIMARY KEY NOT NULL, value)"},
    {"index", "sqlite_autoindex_user_default_1", nullptr},
};
constexpr const char* kSelect = "SELECT value FROM user_default WHERE key = ?1";
constexpr const char* kUpsert = "INSERT INTO user_default (key, value) VALUES (?1, ?2) "
                                "ON CONFLICT (key) DO UPDATE SET value = excluded.value";

// How long a store held by another process is waited for before a read or write gives up.
constexpr int kBusyWaitMillis = 4000;

// The companions SQLite keeps beside the database in write-ahead-log mode.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm"};

bool isDamageCode(int resultCode)
{
    const int primary = resultCode & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// While a file that exists is opened, SQLite answers a header it cannot use (a schema format it
// does not know, say) with a plain error: that file is damaged too, not the place it lives in.
// A header whose write version SQLite does not know makes the file read-only to it: our store
// never writes one, so it is damage, unlike a file or folder we may not write to.
bool hasUnknownWriteVersion(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char header[20] = {};
    if (!in.read(header, sizeof(header)) || std::memcmp(header, "SQLite format 3", 16) != 0) {
        return false;
    }
    const unsigned char writeVersion = static_cast<unsigned char>(header[18]);
    return writeVersion != 1 && writeVersion != 2;
}

bool isDamageAtOpen(int resultCode, bool existed, const std::string& path)
{
    const int primary = resultCode & 0xff;
    if (isDamageCode(resultCode)) {
        return true;
    }
    if (!existed) {
        return false;
    }
    // Too big: a record claims more than SQLite ever writes, so no store it made holds one.
    return primary == SQLITE_ERROR || primary == SQLITE_FORMAT || primary == SQLITE_TOOBIG ||
           (primary == SQLITE_READONLY && hasUnknownWriteVersion(path));
}

std::string utcStamp()
{
    const std::time_t seconds = static_cast<std::time_t>(Clock::wallSeconds());
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

// A file we may never read (its permissions forbid it) counts as damaged. Other open failures
// (no descriptors left, a vanished directory) may pass, so a good store is never moved for them.
bool isUnreadableFile(const std::string& path)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == EACCES || errno == EPERM;
}

// A rename or a new file is durable only once its directory is synced.
void syncDirectory(const fs::path& directory)
{
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        return;
    }
    ::fsync(fd);
    ::close(fd);
}

bool isOurSchemaRow(const char* type, const char* name, const char* sql)
{
    for (const SchemaRow& row : kOurSchema) {
        if (std::strcmp(type, row.type) == 0 && std::strcmp(name, row.name) == 0 &&
            (sql == nullptr) == (row.sql == nullptr) && (sql == nullptr || std::strcmp(sql, row.sql) == 0)) {
            return true;
        }
    }
    return false;
}

// A constraint, a trigger, a view or another table makes a file this store did not make, whose
// writes may be refused for ever: "" when the schema is ours (or empty), else what is foreign.
// The result code of the query goes to resultCode.
std::string foreignSchema(sqlite3* db, int& resultCode)
{
    sqlite3_stmt* statement = nullptr;
    resultCode = sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema", -1, &statement, nullptr);
    std::string foreign;
    while (resultCode == SQLITE_OK && foreign.empty()) {
        const int step = sqlite3_step(statement);
        if (step != SQLITE_ROW) {
            resultCode = step == SQLITE_DONE ? SQLITE_OK : step;
            break;
        }
        const auto column = [statement](int i) {
            return reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
        };
        const char* type = column(0) != nullptr ? column(0) : "";
        const char* name = column(1) != nullptr ? column(1) : "";
        if (!isOurSchemaRow(type, name, column(2))) {
            foreign = std::string(type) + " " + name + (column(2) != nullptr ? std::string(": ") + column(2) : "");
            // A hand-made schema can be long; the log needs only its start.
            foreign = foreign.substr(0, 200);
        }
    }
    sqlite3_finalize(statement);
    return foreign;
}

bool execute(sqlite3* db, const char* sql, std::string& reason)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc == SQLITE_OK) {
        return true;
    }
    reason = std::string(sql) + ": " + (message != nullptr ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    return false;
}

// Runs a one-row pragma and returns its text ("" when it fails; the code goes to resultCode).
std::string pragmaText(sqlite3* db, const char* sql, int& resultCode)
{
    sqlite3_stmt* statement = nullptr;
    resultCode = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    std::string text;
    if (resultCode == SQLITE_OK) {
        resultCode = sqlite3_step(statement);
        if (resultCode == SQLITE_ROW) {
            const unsigned char* column = sqlite3_column_text(statement, 0);
            text = column != nullptr ? reinterpret_cast<const char*>(column) : "";
            resultCode = SQLITE_OK;
        }
    }
    sqlite3_finalize(statement);
    return text;
}

} // namespace

struct UserDefault::Value {
    Kind kind = Kind::Integer;
    int64_t integer = 0;
    double real = 0.0;
    std::string text;
};

namespace {
UserDefault::CommitListener commitListener = nullptr;

void tellCommitted()
{
    if (commitListener != nullptr) {
        commitListener();
    }
}
} // namespace

void UserDefault::setCommitListener(CommitListener listener)
{
    commitListener = listener;
}

UserDefault* UserDefault::getInstance()
{
    static UserDefault* instance = new UserDefault();
    return instance;
}

std::string UserDefault::getFilePath() const
{
    if (!m_filePath.empty()) {
        return m_filePath;
    }
    return FileUtils::getInstance()->getWritablePath() + kFileName;
}

void UserDefault::resetForPath(const std::string& filePath)
{
    close();
    m_filePath = filePath;
    m_triedOpen = false;
}

bool UserDefault::isAvailable()
{
    return ensureOpen(false);
}

void UserDefault::closeStore()
{
    close();
    m_triedOpen = false;
}

void UserDefault::close()
{
    sqlite3_finalize(m_select);
    sqlite3_finalize(m_upsert);
    m_select = nullptr;
    m_upsert = nullptr;
    if (m_db != nullptr && sqlite3_close(m_db) != SQLITE_OK) {
        log("UserDefault: closing the store failed: %s", sqlite3_errmsg(m_db));
    }
    m_db = nullptr;
}

// Reads never retry a store that failed to open (they are many and would flood the log);
// writes do, so a store that comes back (space freed, directory made writable) is used again.
bool UserDefault::ensureOpen(bool retry)
{
    if (m_db != nullptr) {
        return true;
    }
    if (m_triedOpen && !retry) {
        return false;
    }
    m_triedOpen = true;
    return open();
}

bool UserDefault::open()
{
    std::string reason;
    OpenResult result = tryOpen(reason);
    if (result == OpenResult::Suspect) {
        result = tryOpen(reason);
        if (result == OpenResult::Suspect) {
            result = OpenResult::Damaged;
        }
    }
    if (result == OpenResult::Damaged && moveAside(reason)) {
        result = tryOpen(reason);
    }
    if (result != OpenResult::Ok) {
        log("UserDefault: the store %s cannot be used (%s); values read as their defaults", getFilePath().c_str(),
            reason.c_str());
        close();
        return false;
    }
    return true;
}

UserDefault::OpenResult UserDefault::tryOpen(std::string& reason)
{
    close();
    const std::string path = getFilePath();
    std::error_code ec;
    const bool existed = fs::exists(path, ec);
    int rc = sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        reason = sqlite3_errstr(rc);
        close();
        return existed && isUnreadableFile(path) ? OpenResult::Damaged : OpenResult::Failed;
    }
    sqlite3_extended_result_codes(m_db, 1);
    // Another process (a backup, a second copy of the game) may hold the file for a moment.
    sqlite3_busy_timeout(m_db, kBusyWaitMillis);

    // Before anything is written to it, so a file moved aside for it stays as it was. A schema
    // that cannot be read here is judged by the steps below.
    const std::string foreign = foreignSchema(m_db, rc);
    if (rc == SQLITE_OK && !foreign.empty()) {
        reason = "a schema the store did not make: " + foreign;
        close();
        return OpenResult::Damaged;
    }
    if ((rc & 0xff) == SQLITE_BUSY) {
        reason = std::string("schema: ") + sqlite3_errmsg(m_db);
        close();
        return OpenResult::Failed;
    }
    // A schema found damaged stays so: every later statement would read it again (the costly part
    // of opening a damaged file) only to fail the same way.
    if (isDamageCode(rc)) {
        reason = std::string("schema: ") + sqlite3_errmsg(m_db);
        close();
        return OpenResult::Damaged;
    }

    // Write-ahead log with a sync on every commit: a commit is atomic and survives power loss.
    const std::string journal = pragmaText(m_db, "PRAGMA journal_mode=WAL", rc);
    if (rc != SQLITE_OK) {
        reason = std::string("journal mode: ") + sqlite3_errmsg(m_db);
        close();
        if (existed && (rc & 0xff) == SQLITE_NOMEM) {
            return OpenResult::Suspect;
        }
        return isDamageAtOpen(rc, existed, path) ? OpenResult::Damaged : OpenResult::Failed;
    }
    if (existed && sqlite3_db_readonly(m_db, "main") == 1 && hasUnknownWriteVersion(path)) {
        reason = "a header write version this store cannot write";
        close();
        return OpenResult::Damaged;
    }
    if (journal != "wal") {
        log("UserDefault: write-ahead log unavailable, journal mode %s", journal.c_str());
    }
    if (!execute(m_db, "PRAGMA synchronous=FULL", reason)) {
        close();
        return OpenResult::Failed;
    }
    // The full check: the quick one does not compare indexes with their tables, and a key index
    // that has lost rows makes a set look done while reads still find the old value.
    std::string check = pragmaText(m_db, "PRAGMA integrity_check(1)", rc);
    if (rc == SQLITE_OK && check != "ok" && rebuildIndexes(check)) {
        check = "ok";
    }
    if (rc != SQLITE_OK || check != "ok") {
        reason = "check: " + (rc != SQLITE_OK ? std::string(sqlite3_errstr(rc)) : check);
        close();
        return rc == SQLITE_OK || isDamageAtOpen(rc, existed, path) ? OpenResult::Damaged : OpenResult::Failed;
    }
    if (!execute(m_db, kCreateTable, reason)) {
        rc = sqlite3_extended_errcode(m_db);
        close();
        return isDamageAtOpen(rc, existed, path) ? OpenResult::Damaged : OpenResult::Failed;
    }
    // A database whose table has another shape is not ours to write into.
    if (sqlite3_prepare_v2(m_db, kSelect, -1, &m_select, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(m_db, kUpsert, -1, &m_upsert, nullptr) != SQLITE_OK) {
        reason = std::string("statements: ") + sqlite3_errmsg(m_db);
        close();
        return OpenResult::Damaged;
    }
    if (!existed) {
        syncDirectory(fs::path(path).parent_path());
    }
    return OpenResult::Ok;
}

// Indexes are made from the table, so damage confined to them is mended without losing a value.
bool UserDefault::rebuildIndexes(const std::string& problem)
{
    std::string reason;
    int rc = SQLITE_OK;
    if (!execute(m_db, "REINDEX", reason) || pragmaText(m_db, "PRAGMA integrity_check(1)", rc) != "ok") {
        return false;
    }
    log("UserDefault: the store %s had a damaged index (%s); rebuilt it, every value kept", getFilePath().c_str(),
        problem.c_str());
    return true;
}

// Keeps the damaged file (and its log companions) under a new name and never deletes anything.
bool UserDefault::moveAside(const std::string& reason)
{
    close();
    const std::string path = getFilePath();
    std::string aside = path + ".damaged-" + utcStamp();
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec); ++n) {
        aside = path + ".damaged-" + utcStamp() + "-" + std::to_string(n);
    }
    fs::rename(path, aside, ec);
    if (ec) {
        log("UserDefault: the store %s is damaged (%s) and cannot be moved aside: %s", path.c_str(), reason.c_str(),
            ec.message().c_str());
        return false;
    }
    for (const char* suffix : kCompanionSuffixes) {
        std::error_code companionError;
        if (fs::exists(path + suffix, companionError)) {
            fs::rename(path + suffix, aside + suffix, companionError);
        }
    }
    syncDirectory(fs::path(path).parent_path());
    log("UserDefault: the store %s is damaged (%s); moved aside to %s, starting fresh", path.c_str(), reason.c_str(),
        aside.c_str());
    return true;
}

void UserDefault::logFailure(const char* what, const std::string& key)
{
    log("UserDefault: %s \"%s\" failed: %s", what, key.c_str(),
        m_db != nullptr ? sqlite3_errmsg(m_db) : "the store is not open");
}

// A store found damaged while in use is moved aside and started fresh, like one found at open.
bool UserDefault::recoverIfDamaged(int resultCode)
{
    if (!isDamageCode(resultCode)) {
        return false;
    }
    moveAside(sqlite3_errstr(resultCode));
    return open();
}

UserDefault::Lookup UserDefault::readValue(const std::string& key, Value& out)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!ensureOpen(false)) {
            return Lookup::Unreadable;
        }
        sqlite3_bind_text(m_select, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(m_select);
        bool found = false;
        if (rc == SQLITE_ROW) {
            switch (sqlite3_column_type(m_select, 0)) {
            case SQLITE_INTEGER:
                out.kind = Kind::Integer;
                out.integer = sqlite3_column_int64(m_select, 0);
                found = true;
                break;
            case SQLITE_FLOAT:
                out.kind = Kind::Real;
                out.real = sqlite3_column_double(m_select, 0);
                found = true;
                break;
            case SQLITE_TEXT:
                out.kind = Kind::Text;
                out.text.assign(reinterpret_cast<const char*>(sqlite3_column_text(m_select, 0)),
                                static_cast<size_t>(sqlite3_column_bytes(m_select, 0)));
                found = true;
                break;
            default:
                break;
            }
        }
        sqlite3_reset(m_select);
        sqlite3_clear_bindings(m_select);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
            return found ? Lookup::Found : Lookup::Absent;
        }
        logFailure("reading", key);
        if (!recoverIfDamaged(rc)) {
            return Lookup::Unreadable;
        }
    }
    return Lookup::Unreadable;
}

bool UserDefault::writeValue(const std::string& key, const Value& value)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!ensureOpen(true)) {
            log("UserDefault: storing \"%s\" failed: the store is not open", key.c_str());
            return false;
        }
        sqlite3_bind_text(m_upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        switch (value.kind) {
        case Kind::Integer:
            sqlite3_bind_int64(m_upsert, 2, value.integer);
            break;
        case Kind::Real:
            sqlite3_bind_double(m_upsert, 2, value.real);
            break;
        case Kind::Text:
            sqlite3_bind_text(m_upsert, 2, value.text.data(), static_cast<int>(value.text.size()), SQLITE_TRANSIENT);
            break;
        }
        const int rc = sqlite3_step(m_upsert);
        sqlite3_reset(m_upsert);
        sqlite3_clear_bindings(m_upsert);
        if (rc == SQLITE_DONE) {
            tellCommitted();
            return true;
        }
        logFailure("storing", key);
        // The statement was its own transaction and is rolled back; make sure nothing stays open.
        if (sqlite3_get_autocommit(m_db) == 0) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        if (!recoverIfDamaged(rc)) {
            return false;
        }
    }
    return false;
}

int UserDefault::writeBoolsOnce(const BoolValues& values, std::string& failedAt)
{
    int rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        failedAt = "BEGIN";
        return rc;
    }
    for (const auto& [key, value] : values) {
        sqlite3_bind_text(m_upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(m_upsert, 2, value ? 1 : 0);
        rc = sqlite3_step(m_upsert);
        sqlite3_reset(m_upsert);
        sqlite3_clear_bindings(m_upsert);
        if (rc != SQLITE_DONE) {
            failedAt = key;
            return rc;
        }
    }
    rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        failedAt = "COMMIT";
    }
    return rc;
}

bool UserDefault::setBoolsForKeys(const BoolValues& values)
{
    if (values.empty()) {
        return ensureOpen(true);
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!ensureOpen(true)) {
            log("UserDefault: storing %zu keys failed: the store is not open", values.size());
            return false;
        }
        std::string failedAt;
        const int rc = writeBoolsOnce(values, failedAt);
        if (rc == SQLITE_OK) {
            tellCommitted();
            return true;
        }
        log("UserDefault: storing %zu keys failed at \"%s\": %s; none was stored", values.size(), failedAt.c_str(),
            sqlite3_errmsg(m_db));
        if (sqlite3_get_autocommit(m_db) == 0) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        if (!recoverIfDamaged(rc)) {
            return false;
        }
    }
    return false;
}

bool UserDefault::flush()
{
    if (!ensureOpen(true)) {
        log("UserDefault: flush failed: the store is not open");
        return false;
    }
    const int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // Busy: another connection is folding the log in; every commit is on disk all the same.
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY) {
        log("UserDefault: flush failed: %s", sqlite3_errmsg(m_db));
        return false;
    }
    return true;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue)
{
    Value value;
    if (readValue(key, value) != Lookup::Found || value.kind == Kind::Text) {
        return defaultValue;
    }
    return value.kind == Kind::Integer ? value.integer != 0 : value.real != 0.0;
}

UserDefault::Lookup UserDefault::lookupBool(const std::string& key, bool& value)
{
    Value stored;
    const Lookup found = readValue(key, stored);
    if (found != Lookup::Found || stored.kind == Kind::Text) {
        return found == Lookup::Found ? Lookup::Absent : found;
    }
    value = stored.kind == Kind::Integer ? stored.integer != 0 : stored.real != 0.0;
    return Lookup::Found;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue)
{
    Value value;
    if (readValue(key, value) != Lookup::Found || value.kind == Kind::Text) {
        return defaultValue;
    }
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    const double number = value.kind == Kind::Integer ? static_cast<double>(value.integer) : value.real;
    if (std::isnan(number)) {
        return defaultValue;
    }
    return static_cast<int>(std::fmin(std::fmax(number, lowest), highest));
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue)
{
    return static_cast<float>(getDoubleForKey(key, defaultValue));
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue)
{
    Value value;
    if (readValue(key, value) != Lookup::Found || value.kind == Kind::Text) {
        return defaultValue;
    }
    return value.kind == Kind::Integer ? static_cast<double>(value.integer) : value.real;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue)
{
    Value value;
    if (readValue(key, value) != Lookup::Found) {
        return defaultValue;
    }
    switch (value.kind) {
    case Kind::Text:
        return value.text;
    case Kind::Integer:
        return std::to_string(value.integer);
    case Kind::Real:
        break;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value.real);
    return text;
}

bool UserDefault::setBoolForKey(const std::string& key, bool value)
{
    return setIntegerForKey(key, value ? 1 : 0);
}

bool UserDefault::setIntegerForKey(const std::string& key, int value)
{
    Value stored;
    stored.kind = Kind::Integer;
    stored.integer = value;
    return writeValue(key, stored);
}

bool UserDefault::setFloatForKey(const std::string& key, float value)
{
    return setDoubleForKey(key, value);
}

bool UserDefault::setDoubleForKey(const std::string& key, double value)
{
    Value stored;
    stored.kind = Kind::Real;
    stored.real = value;
    return writeValue(key, stored);
}

bool UserDefault::setStringForKey(const std::string& key, const std::string& value)
{
    Value stored;
    stored.kind = Kind::Text;
    stored.text = value;
    return writeValue(key, stored);
}

} // namespace engine
