// A scratch folder per test that stands for external storage and the writable directory, and
// a pinned wall clock; everything is put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bridgetest {

class ScratchStorage {
public:
    ScratchStorage();
    ~ScratchStorage();
    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path storage() const { return m_root / "storage"; }
    std::filesystem::path writable() const { return m_root / "data"; }

private:
    std::filesystem::path m_root;
};

// The names in a folder, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& folder);
// A JPEG file decoded to straight RGBA; empty when it is not a readable JPEG.
struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    // x from the left, y from the top.
    const uint8_t* at(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};
Decoded decodeJpeg(const std::filesystem::path& path);

} // namespace bridgetest
