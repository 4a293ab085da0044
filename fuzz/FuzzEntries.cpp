#include "fuzz/FuzzEntries.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/core/UserDefault.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ParticleSystem.h"

namespace fuzz {

namespace {

namespace fs = std::filesystem;

bool writeFile(const fs::path& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

// The store keeps what it moved aside; a long run must not fill the disk with them.
void clearDirectory(const fs::path& dir)
{
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
        fs::remove_all(entry.path(), ec);
    }
}

// A memory file system when there is one: the store syncs every commit, which on a disk holds
// the fuzzer to a few dozen inputs a second.
fs::path scratchRoot()
{
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) {
        return "/dev/shm";
    }
    return fs::temp_directory_path();
}

// SQLite's unix file system with its locks taken once and held until close, and the write-ahead
// log's index kept in memory instead of a mapped -shm file. The target has one process and one
// connection at a time, so the store takes the same steps on the same files (the fuzzed input is
// the database alone), without some hundred lock and file calls for each input.
void useHeldLocks()
{
    static const bool done = [] {
        sqlite3_vfs* held = sqlite3_vfs_find("unix-excl");
        if (held == nullptr || sqlite3_vfs_register(held, 1) != SQLITE_OK) {
            engine::log("fuzz: SQLite's unix-excl file system is missing; the store uses the default one");
        }
        return true;
    }();
    (void)done;
}

void removeScratch()
{
    std::error_code ec;
    fs::remove_all(FuzzEntries::scratchDirectory(), ec);
}

} // namespace

const std::string& FuzzEntries::scratchDirectory()
{
    // Never destroyed: the exit handler that removes the folder needs its name.
    static const std::string* dir = [] {
        fs::path path = scratchRoot() / ("mellivo-fuzz-" + std::to_string(getpid()));
        std::error_code ec;
        fs::create_directories(path / "store", ec);
        engine::LogRing::setEcho(false);
        // Until the log's ring is full of lines too long to be kept inside their string, every
        // line logged is an allocation without its free, and the fuzzer answers each such input
        // with a scan of the whole heap for leaks.
        for (size_t i = 0; i < engine::LogRing::kCapacity; ++i) {
            engine::log("fuzz: the log's ring is filled before the first input");
        }
        std::atexit(&removeScratch);
        return new std::string(path.string());
    }();
    return *dir;
}

bool FuzzEntries::particlePlist(const uint8_t* data, size_t size)
{
    fs::path file = fs::path(scratchDirectory()) / "fuzzed.plist";
    if (!writeFile(file, data, size)) {
        return true;
    }
    engine::ParticleSystem* system = engine::ParticleSystem::create(file.string());
    if (system != nullptr) {
        system->retain();
        for (int i = 0; i < 30; ++i) {
            system->update(1.0f / 10.0f);
        }
        system->release();
    }
    // Pictures a definition names or carries stay cached; drop them between inputs.
    engine::TextureCache::getInstance()->removeAllTextures();
    engine::AutoreleasePool::getInstance()->drain();
    return true;
}

bool FuzzEntries::picture(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    engine::Texture2D* texture = engine::Texture2D::createWithImageData(bytes, "fuzzed picture");
    if (texture != nullptr && (texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0)) {
        engine::log("fuzz: a decoded picture has no pixels");
        return false;
    }
    engine::AutoreleasePool::getInstance()->drain();
    return true;
}

bool FuzzEntries::damagedStore(const uint8_t* data, size_t size)
{
    useHeldLocks();
    fs::path dir = fs::path(scratchDirectory()) / "store";
    clearDirectory(dir);
    fs::path file = dir / engine::UserDefault::kFileName;
    if (!writeFile(file, data, size)) {
        return true;
    }
    size_t mark = engine::LogRing::mark();
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->resetForPath(file.string());
    // Reading first: that is what the game does at launch.
    store->getBoolForKey("sound", true);
    store->getStringForKey("Dress/maozi/3.png");
    bool works = store->isAvailable() && store->setBoolForKey("Dress/maozi/3.png", true) && store->flush() &&
                 store->getBoolForKey("Dress/maozi/3.png", false);
    if (!works) {
        engine::log("fuzz: the store does not work after opening a damaged file");
    }
    // Open again: what was written must have been kept.
    store->resetForPath(file.string());
    bool kept = store->getBoolForKey("Dress/maozi/3.png", false);
    store->resetForPath("");
    if (!works || !kept) {
        // What the store said, for whoever reads the fuzzer's report.
        for (const std::string& line : engine::LogRing::linesSince(mark)) {
            std::fprintf(stderr, "store: %s\n", line.c_str());
        }
    }
    return works && kept;
}

} // namespace fuzz
