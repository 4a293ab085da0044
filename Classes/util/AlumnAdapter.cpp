#include "Classes/util/AlumnAdapter.h"

#include "Classes/util/DeviceServices.h"
#include "Classes/util/HostServices.h"
#include "Classes/util/STFileUtility.h"
#include "Classes/util/Util.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <regex>
#include <system_error>

namespace {

// A save in progress takes a moment; anything this old was cut short.
constexpr std::time_t kLeftOverAgeSeconds = 60;

// The names our saves give their temporary files: see writeFileInDirectory and encodeJpeg.
const std::regex& albumLeftOver()
{
    static const std::regex pattern(R"(\.-?[0-9]+\.jpg\.part)");
    return pattern;
}

const std::regex& scratchLeftOver()
{
    static const std::regex pattern(R"(\.album--?[0-9]+\.jpg(\.part)?)");
    return pattern;
}

void removeOldMatches(const std::string& folder, const std::regex& pattern)
{
    const std::time_t now = std::time(nullptr);
    std::error_code ec;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        struct stat info {};
        if (!std::regex_match(name, pattern) || ::lstat(entry.path().c_str(), &info) != 0 ||
            !(S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) || now - info.st_mtime < kLeftOverAgeSeconds) {
            continue;
        }
        // A link is removed itself, never what it points to.
        if (::unlink(entry.path().c_str()) == 0) {
            engine::log("AlumnAdapter: removed %s, left by a photo save that was cut short", entry.path().c_str());
        }
    }
}

// The encoder writes only to a path, and the album may sit on storage that other apps share,
// so the JPEG is made in the game's own folder and its bytes go into the album carefully.
bool encodeJpeg(engine::Image* image, const std::string& name, std::vector<uint8_t>& bytes)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string scratch = files->getWritablePath() + ".album-" + name;
    bool ok = image->saveToJpeg(scratch) && files->readFile(scratch, bytes) && !bytes.empty();
    std::remove(scratch.c_str());
    return ok;
}

bool writePhoto(engine::Image* image, const std::string& storage, const std::string& name)
{
    if (image == nullptr) {
        engine::log("AlumnAdapter::saveToAlumn: no image");
        return false;
    }
    if (storage.empty()) {
        // Never at the file-system root: without storage there is no album.
        engine::log("AlumnAdapter::saveToAlumn: no external storage");
        return false;
    }
    // A storage folder given by the player may not exist yet: make the whole chain.
    if (!engine::FileUtils::getInstance()->createDirectories(storage)) {
        engine::log("AlumnAdapter::saveToAlumn: cannot create the storage folder %s", storage.c_str());
        return false;
    }
    std::string folder = storage + AlumnAdapter::kAlbumFolder;
    if (!STFileUtility::createDirectory(folder)) {
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!encodeJpeg(image, name, bytes)) {
        engine::log("AlumnAdapter::saveToAlumn: the picture could not be encoded");
        return false;
    }
    return STFileUtility::writeFileInDirectory(folder, name, bytes);
}

} // namespace

// Photo names are the time in milliseconds; two photos in one millisecond would share it: take
// the next free number instead of replacing the older photo.
std::string AlumnAdapter::photoName()
{
    constexpr int kTries = 1000;
    const std::string album = STFileUtility::getStoragePath() + kAlbumFolder;
    const int64_t now = Util::getCurrentTime();
    for (int64_t number = now; number < now + kTries; ++number) {
        std::string name = std::to_string(number) + ".jpg";
        std::error_code error;
        if (std::filesystem::symlink_status(album + "/" + name, error).type() ==
            std::filesystem::file_type::not_found) {
            return name;
        }
    }
    engine::log("AlumnAdapter::saveToAlumn: no free photo name after %d tries", kTries);
    return std::to_string(now) + ".jpg";
}

void AlumnAdapter::removeLeftOvers()
{
    const std::string storage = STFileUtility::getStoragePath();
    if (!storage.empty()) {
        removeOldMatches(storage + kAlbumFolder, albumLeftOver());
    }
    removeOldMatches(engine::FileUtils::getInstance()->getWritablePath(), scratchLeftOver());
}

bool AlumnAdapter::saveToAlumn(engine::Image* image, std::string* photoPath)
{
    return saveToAlumn(image, photoName(), photoPath);
}

bool AlumnAdapter::saveToAlumn(engine::Image* image, const std::string& name, std::string* photoPath)
{
    const std::string storage = STFileUtility::getStoragePath();
    const std::string path = storage + kAlbumFolder + "/" + name;
    engine::log("AlumnAdapter::saveToAlumn path = %s", path.c_str());

    bool saved = writePhoto(image, storage, name);
    if (!saved) {
        engine::log("AlumnAdapter::saveToAlumn: %s was not saved", path.c_str());
    }
    if (photoPath != nullptr) {
        *photoPath = path;
    }
    HostServices::device()->refreshGallery(path);
    return saved;
}
