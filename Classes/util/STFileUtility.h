// The two file helpers of photo saving: where external storage is, and making one folder under
// it. Also the careful write of a file into such a folder, which other apps may share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class STFileUtility {
public:
    // The host's external storage directory (its device services' storage path).
    static std::string getStoragePath();

    // Creates one directory with permission bits 0755, less what the user's file-creation mask
    // takes away: others may look at the album, only its owner writes into it. True when it was
    // created or already exists as a directory; a symbolic link in its place is refused, so
    // nothing is written where it points.
    static bool createDirectory(const std::string& path);

    // Writes bytes to directory/name so that the file appears whole or not at all, replacing a
    // file of that name. The name is one plain file name; no link is followed, neither the
    // directory's own name nor a link planted under the file's name. False (logged) on failure.
    static bool writeFileInDirectory(const std::string& directory, const std::string& name,
                                     const std::vector<uint8_t>& bytes);
};
