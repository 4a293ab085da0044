// Where files live: the asset root (read-only pack), the writable directory and the
// external storage directory, plus the few file operations the engine and the game need.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();

    // Directory of the asset pack; relative asset paths are resolved against it.
    void setAssetRoot(const std::string& directory);
    const std::string& getAssetRoot() const { return m_assetRoot; }
    // The full path of an asset given by relative path (an absolute path is returned as is).
    std::string fullPathForFilename(const std::string& relativePath) const;

    // The application's own writable directory, with a trailing '/'. Created on first use.
    void setWritablePath(const std::string& directory);
    std::string getWritablePath() const;

    // The directory that stands for the device's external storage (photos go below it).
    // Empty means: not set, let the platform decide.
    void setExternalStoragePath(const std::string& directory) { m_externalStorage = directory; }
    const std::string& getExternalStoragePath() const { return m_externalStorage; }

    bool isFileExist(const std::string& path) const;
    bool isDirectoryExist(const std::string& path) const;
    // Creates the directory and its parents; true when it exists afterwards.
    bool createDirectories(const std::string& path) const;
    // Reads a whole file (asset paths are resolved); false when it cannot be read.
    bool readFile(const std::string& path, std::vector<uint8_t>& out) const;

private:
    FileUtils();
    std::string m_assetRoot;
    std::string m_writablePath;
    std::string m_externalStorage;
};

} // namespace engine
