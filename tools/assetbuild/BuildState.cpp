#include "BuildState.h"

#include <sstream>

namespace assetbuild {

void BuildState::load()
{
    std::string text;
    if (!tryReadFile(file_, text))
        return;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // "hash size<TAB>path"; the size notices an output damaged or replaced since.
        const auto tab = line.find('\t');
        if (tab != std::string::npos && tab > 17)
            hashes_[line.substr(tab + 1)] = line.substr(0, tab);
    }
}

void BuildState::save() const
{
    std::lock_guard lock(mutex_);
    std::string text;
    for (const auto& [path, hash] : hashes_)
        text += hash + "\t" + path + "\n";
    writeFileAtomic(file_, text);
}

bool BuildState::upToDate(const std::string& path, const std::string& hash, const fs::path& output) const
{
    std::lock_guard lock(mutex_);
    const auto found = hashes_.find(path);
    std::error_code error;
    const auto size = fs::file_size(output, error);
    return !error && found != hashes_.end() && found->second == hash + " " + std::to_string(size);
}

void BuildState::record(const std::string& path, const std::string& hash, const fs::path& output)
{
    std::error_code error;
    const auto size = fs::file_size(output, error);
    std::lock_guard lock(mutex_);
    if (error)
        hashes_.erase(path);
    else
        hashes_[path] = hash + " " + std::to_string(size);
}

void BuildState::keepOnly(const std::map<std::string, bool>& paths)
{
    std::lock_guard lock(mutex_);
    for (auto it = hashes_.begin(); it != hashes_.end();)
        it = paths.count(it->first) ? std::next(it) : hashes_.erase(it);
}

} // namespace assetbuild
