// The review sheets: every picture of the pack scaled into a grid cell with its path under it,
// grouped by folder; as many sheets of at most about 4000 x 4000 as the pictures need.
#pragma once

#include "Files.h"

#include <string>
#include <vector>

namespace assetbuild {

class ContactSheet {
public:
    static constexpr int kCellWidth = 180;
    static constexpr int kCellHeight = 200;
    static constexpr int kColumns = 22;
    static constexpr int kMaxRows = 20;

    // Reads the built pictures (paths relative to packDir) and writes contact-sheet.png, then
    // contact-sheet-2.png ... when one sheet is not enough. Returns the files written.
    static std::vector<fs::path> write(const fs::path& packDir, const std::vector<std::string>& pictures, int threads);
};

} // namespace assetbuild
