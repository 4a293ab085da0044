/*
 * Resolves relative asset paths against a root and creates the writable directory on demand,
 * through one shared instance. Both directory setters that live here store a trailing slash, so
 * full paths are built by plain concatenation. File checks and reads go through
 * fullPathForFilename, while the directory calls use their path exactly as given.
 */
#include "engine/base/FileUtils.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/base/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

std::string withTrailingSlash(std::string directory)
{
    // An empty string stays empty; adding a slash would turn it into the filesystem root.
    if (!directory.empty() && directory.back() != '/') {
        directory.push_back('/');
    }
    return directory;
}

std::string defaultWritablePath()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A variable that is set but empty counts as unset, otherwise the path would begin at the
    // root.
    if (dataHome != nullptr && dataHome[0] != '\0') {
        return std::string(dataHome) + "/mellivo/";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return std::string(home) + "/.local/share/mellivo/";
    }
    return "./mellivo-data/";
}

} // namespace

FileUtils* FileUtils::getInstance()
{
    static FileUtils* instance = new FileUtils();
    return instance;
}

FileUtils::FileUtils() : m_assetRoot("assets/") {}

void FileUtils::setAssetRoot(const std::string& directory)
{
    m_assetRoot = withTrailingSlash(directory);
}

std::string FileUtils::fullPathForFilename(const std::string& relativePath) const
{
    if (relativePath.empty() || relativePath.front() == '/') {
        return relativePath;
    }
    return m_assetRoot + relativePath;
}

void FileUtils::setWritablePath(const std::string& directory)
{
    m_writablePath = withTrailingSlash(directory);
}

std::string FileUtils::getWritablePath() const
{
    std::string path = m_writablePath.empty() ? defaultWritablePath() : m_writablePath;
    // The path is returned even when this fails, so a caller learns of the problem only from its
    // own writes.
    if (!createDirectories(path)) {
        log("FileUtils: cannot create the writable directory %s", path.c_str());
    }
    return path;
}

bool FileUtils::isFileExist(const std::string& path) const
{
    std::error_code ec;
    return fs::is_regular_file(fullPathForFilename(path), ec);
}

bool FileUtils::isDirectoryExist(const std::string& path) const
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool FileUtils::createDirectories(const std::string& path) const
{
    std::error_code ec;
    fs::create_directories(path, ec);
    // The answer comes from a second look, because create_directories also returns false when the
    // directory already existed.
    return fs::is_directory(path, ec);
}

bool FileUtils::readFile(const std::string& path, std::vector<uint8_t>& out) const
{
    std::ifstream in(fullPathForFilename(path), std::ios::binary);
    if (!in) {
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace engine
