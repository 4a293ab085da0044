/*
 * Checks the file side of saving a photo on a real temporary folder: the millisecond clock used
 * for names, the making of the album folder, and the writing of a file into it. The fixture gives
 * its tests an empty folder and clears it afterwards, while the clock test runs without it and
 * resets the clock itself. The link and permission cases rely on POSIX calls and on /proc.
 */
#include <gtest/gtest.h>

#include "Classes/util/STFileUtility.h"
#include "Classes/util/Util.h"
#include "engine/base/Clock.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A file that can't be opened reads as an empty string, so a comparison with real content fails
// rather than throws.
std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// The folder is named by process id only, which is enough because tests in one process run one
// after another. SetUp clears it first in case an earlier run with the same id left something
// behind.
class PhotoFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("mellivo-photofiles-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        engine::Clock::setWallMillisSource({});
        fs::remove_all(m_dir);
    }
    fs::path m_dir;
};

TEST(PhotoClock, TheNameClockIsTheWholeMillisecondTime)
{
    // Moments 2^31 ms and 2^32 ms (49.7 days) apart keep their own, positive numbers.
    const int64_t moments[] = {1768589397771LL, 1768589397771LL + 2147483648LL, 1768589397771LL + 4294967296LL};
    // The first and third moments differ by exactly 2^32, so a time cut to 32 bits would give both
    // the same number; the second would show a lost sign bit.
    for (int64_t millis : moments) {
        SCOPED_TRACE(millis);
        engine::Clock::setWallMillisSource([millis] { return millis; });
        EXPECT_EQ(Util::getCurrentTime(), millis);
    }
    engine::Clock::setWallMillisSource({});
}

// Other local users may look at the album but never drop files into it, whatever the mask; a
// stricter mask of the user's is kept. The process's mask is left alone.
TEST_F(PhotoFiles, CreateDirectoryMakesOneFolderOnlyItsOwnerWritesTo)
{
    struct Case {
        mode_t mask;
        mode_t expected;
    };
    // Mask 022 turns 0777 into 0755 by itself. Masks 0 and 002 would leave group or others able to
    // write, so 0755 there shows that the function takes those bits away, and 077 must still give
    // 0700.
    constexpr Case kCases[] = {{022, 0755}, {0, 0755}, {002, 0755}, {077, 0700}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.mask);
        const fs::path folder = m_dir / ("Mellivo-" + std::to_string(c.mask));
        // umask can only be read by setting it, so the call below both restores the old mask and
        // returns the one createDirectory left in force.
        mode_t before = ::umask(c.mask);
        EXPECT_TRUE(STFileUtility::createDirectory(folder.string()));
        mode_t after = ::umask(before);
        EXPECT_EQ(after, c.mask) << "the process's mask is unchanged";
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        // 07777 drops the file type but keeps the setuid, setgid and sticky bits, so none of those
        // may be set either.
        EXPECT_EQ(info.st_mode & 07777, c.expected);
        EXPECT_TRUE(STFileUtility::createDirectory(folder.string())) << "an existing folder is fine";
    }
}

TEST_F(PhotoFiles, CreateDirectoryRefusesWhatIsNotAFolderOfItsOwn)
{
    fs::create_directories(m_dir / "elsewhere");
    fs::create_symlink(m_dir / "elsewhere", m_dir / "linked");
    std::ofstream(m_dir / "file") << "x";
    struct Case {
        const char* name;
        fs::path path;
    };
    const Case cases[] = {
        {"a link to a folder", m_dir / "linked"},     {"a file", m_dir / "file"},
        {"below a file", m_dir / "file" / "Mellivo"}, {"missing parent", m_dir / "no" / "Mellivo"},
        {"read-only system folder", "/proc/Mellivo"}, {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(STFileUtility::createDirectory(c.path.string()));
    }
    // Only the last folder of a path may be made; a missing parent is a failure and stays missing.
    EXPECT_FALSE(fs::exists(m_dir / "no"));
}

TEST_F(PhotoFiles, WriteFileInDirectoryWritesWholeFilesAndReplacesOldOnes)
{
    ASSERT_TRUE(STFileUtility::writeFileInDirectory(m_dir.string(), "-12.jpg", bytesOf("first")));
    EXPECT_EQ(readText(m_dir / "-12.jpg"), "first");
    ASSERT_TRUE(STFileUtility::writeFileInDirectory(m_dir.string(), "-12.jpg", bytesOf("second")));
    EXPECT_EQ(readText(m_dir / "-12.jpg"), "second");
    // A part file left by an interrupted save is no obstacle.
    std::ofstream(m_dir / ".7.jpg.part") << "stale";
    ASSERT_TRUE(STFileUtility::writeFileInDirectory(m_dir.string(), "7.jpg", bytesOf("new")));
    EXPECT_EQ(readText(m_dir / "7.jpg"), "new");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_dir)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order; sorted, the minus sign comes before the digit.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"-12.jpg", "7.jpg"})) << "no part file is left";
}

TEST_F(PhotoFiles, WriteFileInDirectoryNeverWritesThroughALink)
{
    fs::create_directories(m_dir / "album");
    fs::create_directories(m_dir / "outside");
    std::ofstream(m_dir / "outside" / "victim") << "keep";
    // One link sits at the photo's final name and the next at the name of its part file, so
    // following either one would change the victim.
    fs::create_symlink(m_dir / "outside" / "victim", m_dir / "album" / "5.jpg");
    fs::create_symlink(m_dir / "outside" / "victim", m_dir / "album" / ".6.jpg.part");
    fs::create_symlink(m_dir / "outside", m_dir / "linked-album");

    EXPECT_TRUE(STFileUtility::writeFileInDirectory((m_dir / "album").string(), "5.jpg", bytesOf("photo")));
    EXPECT_FALSE(fs::is_symlink(m_dir / "album" / "5.jpg")) << "the link is replaced by the photo";
    EXPECT_EQ(readText(m_dir / "album" / "5.jpg"), "photo");
    EXPECT_TRUE(STFileUtility::writeFileInDirectory((m_dir / "album").string(), "6.jpg", bytesOf("photo")));
    EXPECT_FALSE(STFileUtility::writeFileInDirectory((m_dir / "linked-album").string(), "7.jpg", bytesOf("photo")));
    EXPECT_EQ(readText(m_dir / "outside" / "victim"), "keep");
    EXPECT_FALSE(fs::exists(m_dir / "outside" / "7.jpg"));

    // A name has to be a single plain file name: empty, the dot folders and anything with a slash
    // are refused before a file can land outside the album.
    for (const char* bad : {"", ".", "..", "../escape.jpg", "a/b.jpg"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(STFileUtility::writeFileInDirectory((m_dir / "album").string(), bad, bytesOf("x")));
    }
    EXPECT_FALSE(fs::exists(m_dir / "escape.jpg"));
    EXPECT_FALSE(STFileUtility::writeFileInDirectory((m_dir / "missing").string(), "1.jpg", bytesOf("x")));
}

} // namespace
