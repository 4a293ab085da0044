// The tool's memory between runs: for each output, the hash of the inputs it was built from.
// Kept as a small text file in the pack folder; an output is rebuilt when its hash differs or it is gone.
#pragma once

#include "Files.h"

#include <map>
#include <mutex>
#include <string>

namespace assetbuild {

class BuildState {
public:
    explicit BuildState(fs::path file) : file_(std::move(file)) {}

    // Reads the file; a missing or damaged one just means everything is rebuilt.
    void load();
    void save() const;

    bool upToDate(const std::string& path, const std::string& hash, const fs::path& output) const;
    void record(const std::string& path, const std::string& hash);
    // Drops entries of outputs that are not built any more.
    void keepOnly(const std::map<std::string, bool>& paths);

private:
    fs::path file_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> hashes_;
};

} // namespace assetbuild
