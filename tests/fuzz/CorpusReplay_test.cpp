// Every file of the fuzzers' seed corpus (and every input they once crashed on, kept there) goes
// through the same entries as in a fuzzing run, in the ordinary build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/base/FileUtils.h"
#include "fuzz/FuzzEntries.h"

namespace {

namespace fs = std::filesystem;

struct Target {
    const char* folder;
    bool (*entry)(const uint8_t*, size_t);
};

constexpr Target kTargets[] = {
    {"particle_plist", &fuzz::FuzzEntries::particlePlist},
    {"picture", &fuzz::FuzzEntries::picture},
    {"store", &fuzz::FuzzEntries::damagedStore},
};

std::vector<uint8_t> readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CorpusReplay, EveryCorpusFileLoadsWithoutBreakingAPromise)
{
    engine::FileUtils::getInstance()->setAssetRoot(fuzz::FuzzEntries::scratchDirectory());
    for (const Target& target : kTargets) {
        fs::path folder = fs::path(MELLIVO_SOURCE_DIR) / "fuzz" / "corpus" / target.folder;
        int replayed = 0;
        for (const fs::directory_entry& file : fs::directory_iterator(folder)) {
            SCOPED_TRACE(file.path().string());
            std::vector<uint8_t> bytes = readAll(file.path());
            EXPECT_TRUE(target.entry(bytes.data(), bytes.size()));
            ++replayed;
        }
        EXPECT_GT(replayed, 0) << "no seed files in " << folder;
    }
    std::error_code ec;
    fs::remove_all(fuzz::FuzzEntries::scratchDirectory(), ec);
}

} // namespace
