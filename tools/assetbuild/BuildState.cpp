/*
 * Remembers, between runs, which input hash each output was made from, as lines of hash, tab and
 * path. The lookup, update and save methods share one lock.
 */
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
        const auto tab = line.find('\t');
        // Only lines whose first tab follows exactly 16 characters are taken, so a recorded hash
        // must have that length to survive a reload.
        if (tab == 16)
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
    return found != hashes_.end() && found->second == hash && fs::exists(output);
}

void BuildState::record(const std::string& path, const std::string& hash)
{
    std::lock_guard lock(mutex_);
    hashes_[path] = hash;
}

void BuildState::keepOnly(const std::map<std::string, bool>& paths)
{
    std::lock_guard lock(mutex_);
    // erase returns the following entry, so the loop goes on without touching the removed one.
    for (auto it = hashes_.begin(); it != hashes_.end();)
        it = paths.count(it->first) ? std::next(it) : hashes_.erase(it);
}

} // namespace assetbuild
