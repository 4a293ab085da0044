// Small file helpers of the asset tool: whole-file reads, atomic writes, a stable content hash.
// Outputs are written beside their final name and renamed, so an interrupted build leaves no half file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace assetbuild {

namespace fs = std::filesystem;

// A source problem the build must report with its file and line (and fail on).
class BuildError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a whole file; throws BuildError when it cannot be read.
std::string readFile(const fs::path& path);
// True and the text when the file can be read.
bool tryReadFile(const fs::path& path, std::string& text);
// Writes through a temporary file and a rename; creates the folders on the way.
void writeFileAtomic(const fs::path& path, std::string_view bytes);
// A temporary name beside the target, keeping its extension (some writers choose by extension).
fs::path partPath(const fs::path& path);
// Moves a finished temporary file over its target.
void commitPart(const fs::path& part, const fs::path& path);

// FNV-1a, 64 bits: stable across runs and machines, enough to notice a changed input.
class Hash {
public:
    Hash& add(std::string_view bytes);
    Hash& add(uint64_t value);
    uint64_t value() const { return state_; }
    std::string hex() const;

private:
    uint64_t state_ = 1469598103934665603ull;
};

} // namespace assetbuild
