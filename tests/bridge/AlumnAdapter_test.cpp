/*
 * Saves small two-coloured pictures through AlumnAdapter into a scratch storage folder and checks
 * what reaches the disk: file names, decoded pixels, log lines and stray files. The saving tests
 * pin the wall clock first, because the photo's name is built from its milliseconds and must be
 * predictable. Storage is switched through the FileUtils singleton, so one test can aim saves at
 * missing, blocked or linked folders. The last test saves nothing: it plants files of differing
 * names and ages and runs the clean-up over them.
 */
#include <gtest/gtest.h>

#include "BridgeFixture.h"
#include "Classes/util/AlumnAdapter.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/core/Application.h"
#include "engine/render/Image.h"

#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <regex>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using bridgetest::namesIn;
using engine::LogRing;
using Names = std::vector<std::string>;

// An opaque picture: the left half orange, the right half teal.
engine::Image* twoColourImage(int width = 64, int height = 32)
{
    // Rows are packed without padding, four bytes a pixel. The cast comes first so that the whole
    // product is computed in size_t rather than int.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
            // Integer division puts the middle column of an odd width on the teal side: width 11
            // gives 5 orange and 6 teal columns.
            bool left = x < width / 2;
            p[0] = left ? 240 : 20;
            p[1] = left ? 140 : 160;
            p[2] = left ? 20 : 150;
            p[3] = 255;
        }
    }
    return engine::Image::create(width, height, std::move(rgba));
}

void pinClock(int64_t millis)
{
    // The lambda holds its own copy of millis, so it stays valid after this function returns, and
    // the time stands still until the next pin.
    engine::Clock::setWallMillisSource([millis] { return millis; });
}

class AlumnAdapterTest : public ::testing::Test {
protected:
    // Runs before m_scratch is destroyed, so whatever the pool still holds goes while the scratch
    // folders exist.
    void TearDown() override { engine::AutoreleasePool::getInstance()->drain(); }
    bridgetest::ScratchStorage m_scratch;
};

TEST_F(AlumnAdapterTest, SavesAJpegNamedByTheMillisecondTimeIntoTheAlbumFolder)
{
    pinClock(1768589397771);
    // Taken before the save, so the log checks below cannot be met by lines from an earlier test.
    size_t mark = LogRing::mark();
    std::string path;
    ASSERT_TRUE(AlumnAdapter::saveToAlumn(twoColourImage(), &path));

    const fs::path album = m_scratch.storage() / "Mellivo";
    EXPECT_EQ(path, (album / "1768589397771.jpg").string());
    EXPECT_EQ(namesIn(album), Names{"1768589397771.jpg"});
    EXPECT_TRUE(LogRing::containsSince(mark, "AlumnAdapter::saveToAlumn path = " + path));
    EXPECT_TRUE(LogRing::containsSince(mark, "HostServices::refreshGallery: no gallery without a host, " + path));
    struct stat info {};
    ASSERT_EQ(::stat(album.c_str(), &info), 0);
    // The mask 0022 holds the write bits of group and others: mode 0755 leaves 0, while 0775 would
    // leave 0020 and fail.
    EXPECT_EQ(info.st_mode & 0022, 0u) << "only its owner writes into the album";

    bridgetest::Decoded photo = bridgetest::decodeJpeg(path);
    ASSERT_EQ(photo.width, 64);
    ASSERT_EQ(photo.height, 32);
    // JPEG is lossy, so each channel may be off by up to 12. The points read below lie 24 pixels
    // either side of the colour edge at x = 32, away from its blending.
    auto near = [](const uint8_t* p, int r, int g, int b) {
        return std::abs(p[0] - r) <= 12 && std::abs(p[1] - g) <= 12 && std::abs(p[2] - b) <= 12;
    };
    EXPECT_TRUE(near(photo.at(8, 16), 240, 140, 20));
    EXPECT_TRUE(near(photo.at(56, 16), 20, 160, 150));
    EXPECT_EQ(namesIn(m_scratch.writable()), Names{}) << "no scratch file is left in the game's folder";
}

TEST_F(AlumnAdapterTest, NamesAreNumbersAndNoPhotoIsEverReplaced)
{
    // The repeated 1001 forces a name clash. The last two exceed a signed 32-bit number, and
    // 4294967296 + 1000 would shrink to 1000 in 32 bits and clash with the first photo.
    const int64_t times[] = {1000, 1001, 1001, 2147483648LL + 5, 4294967296LL + 1000};
    std::vector<std::string> paths;
    for (int64_t t : times) {
        pinClock(t);
        std::string path;
        // The width marks which save made a photo: time 1000 gives 8 + 6 = 14 pixels and
        // 4294968296 gives 8 + 3 = 11, so a replaced file would show.
        ASSERT_TRUE(AlumnAdapter::saveToAlumn(twoColourImage(8 + static_cast<int>(t % 7), 8), &path));
        paths.push_back(path);
    }
    const fs::path album = m_scratch.storage() / "Mellivo";
    Names names = namesIn(album);
    EXPECT_EQ(names, (Names{"1000.jpg", "1001.jpg", "1002.jpg", "2147483653.jpg", "4294968296.jpg"}))
        << "a name taken in the same millisecond moves on to the next free number; 49.7 days later is a new name";
    for (const std::string& name : names) {
        EXPECT_TRUE(std::regex_match(name, std::regex("[0-9]+\\.jpg"))) << name;
    }
    EXPECT_EQ(paths[2], (album / "1002.jpg").string());
    EXPECT_EQ(paths[4], (album / "4294968296.jpg").string());
    EXPECT_EQ(bridgetest::decodeJpeg(album / "1000.jpg").width, 8 + static_cast<int>(1000 % 7))
        << "the first photo is kept";
    EXPECT_EQ(bridgetest::decodeJpeg(album / "4294968296.jpg").width, 8 + static_cast<int>((4294967296LL + 1000) % 7));
}

TEST_F(AlumnAdapterTest, AStorageFolderThatDoesNotExistYetIsMadeWithItsParents)
{
    const fs::path storage = m_scratch.root() / "not" / "there" / "yet";
    engine::FileUtils::getInstance()->setExternalStoragePath(storage.string());
    pinClock(42);
    std::string path;
    ASSERT_TRUE(AlumnAdapter::saveToAlumn(twoColourImage(), &path));
    EXPECT_EQ(path, (storage / "Mellivo" / "42.jpg").string());
    EXPECT_EQ(bridgetest::decodeJpeg(path).width, 64);
    // The singleton outlives this test, so the path goes back to the fixture's own storage.
    engine::FileUtils::getInstance()->setExternalStoragePath(m_scratch.storage().string());
}

TEST_F(AlumnAdapterTest, AnyFailureReportsFalseLeavesNothingBehindAndStillRefreshes)
{
    fs::path outside = m_scratch.root() / "outside";
    fs::create_directories(outside);
    fs::path file = m_scratch.root() / "a-file";
    std::ofstream(file) << "x";
    fs::path linkStorage = m_scratch.root() / "link-storage";
    fs::create_directories(linkStorage);
    // A save that followed this link would write into outside, which is checked to be empty after
    // the loop.
    fs::create_symlink(outside, linkStorage / "Mellivo");
    fs::path fileAlbumStorage = m_scratch.root() / "file-album";
    fs::create_directories(fileAlbumStorage);
    std::ofstream(fileAlbumStorage / "Mellivo") << "not a folder";

    struct Case {
        const char* name;
        fs::path storage; // set as the external storage; empty: none at all
        bool withImage;
    };
    const Case cases[] = {
        {"no image", m_scratch.storage(), false},
        {"unwritable storage (read-only system folder)", "/proc", true},
        {"storage is a file", file, true},
        {"album folder is a link elsewhere", linkStorage, true},
        {"album name taken by a file", fileAlbumStorage, true},
        {"no storage at all", "", true},
    };
    pinClock(42);
    // The machine may already have such a folder, so the test compares before and after instead of
    // demanding that it be absent.
    const bool rootAlbumExisted = fs::exists("/Mellivo");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::FileUtils::getInstance()->setExternalStoragePath(c.storage.string());
        size_t mark = LogRing::mark();
        std::string path;
        EXPECT_FALSE(AlumnAdapter::saveToAlumn(c.withImage ? twoColourImage() : nullptr, &path));
        // The path is filled in even when the save fails. With no storage it starts at the root:
        // "" gives "/Mellivo/42.jpg".
        EXPECT_EQ(path, c.storage.string() + "/Mellivo/42.jpg");
        EXPECT_TRUE(LogRing::containsSince(mark, "AlumnAdapter::saveToAlumn: " + path + " was not saved"));
        EXPECT_TRUE(LogRing::containsSince(mark, "HostServices::refreshGallery: no gallery without a host, " + path));
        EXPECT_FALSE(fs::exists(path));
    }
    EXPECT_EQ(namesIn(outside), Names{}) << "nothing went through the link";
    EXPECT_EQ(namesIn(m_scratch.storage()), Names{}) << "without an image not even the folder is made";
    EXPECT_EQ(fs::exists("/Mellivo"), rootAlbumExisted) << "nothing is made at the file-system root";
    EXPECT_EQ(namesIn(m_scratch.writable()), Names{});
}

// What a save cut short leaves goes at the next launch; every other name stays, and so does a
// temporary file young enough to belong to a save under way.
TEST_F(AlumnAdapterTest, LeftOversOfCutShortSavesAreRemovedAndNothingElse)
{
    const fs::path album = m_scratch.storage() / "Mellivo";
    const fs::path data = m_scratch.writable();
    fs::create_directories(album);
    fs::create_directories(data);
    fs::create_directories(m_scratch.root() / "elsewhere");
    struct File {
        fs::path path;
        bool old;
        bool removed;
    };
    // Removal needs both an old file and a matching name in the right folder. The negative number
    // is 1768589397771 cut to a signed 32-bit value, so names of that form must be recognised too.
    const File files[] = {
        {album / ".1768589397771.jpg.part", true, true},
        {album / ".-937128181.jpg.part", true, true},
        {data / ".album-1768589397771.jpg", true, true},
        {data / ".album--937128181.jpg.part", true, true},
        {album / ".1768589397772.jpg.part", false, false},
        {data / ".album-1768589397772.jpg", false, false},
        {album / "1768589397771.jpg", true, false},
        {album / ".holiday.jpg.part", true, false},
        {album / ".1768589397771.png.part", true, false},
        {data / "UserDefault.sqlite", true, false},
        {data / "album-5.jpg", true, false},
        {data / ".album-5.jpg.bak", true, false},
        {m_scratch.root() / "elsewhere" / ".album-5.jpg", true, false},
    };
    for (const File& file : files) {
        std::ofstream(file.path) << "bytes";
        if (file.old) {
            // Moves the file's time ten minutes back from when it was just written; the young ones
            // keep their fresh time.
            fs::last_write_time(file.path, fs::last_write_time(file.path) - std::chrono::minutes(10));
        }
    }
    // A planted link goes as a link; what it points to stays.
    std::ofstream(m_scratch.root() / "elsewhere" / "victim") << "keep";
    fs::create_symlink(m_scratch.root() / "elsewhere" / "victim", album / ".42.jpg.part");
    // Ages the link itself by 600 seconds and leaves its access time alone. fs::last_write_time
    // would follow the link and age the victim instead.
    struct timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 600, 0}};
    ::utimensat(AT_FDCWD, (album / ".42.jpg.part").c_str(), times, AT_SYMLINK_NOFOLLOW);

    AlumnAdapter::removeLeftOvers();
    for (const File& file : files) {
        EXPECT_EQ(fs::exists(file.path), !file.removed) << file.path;
    }
    // is_symlink looks at the entry itself, whereas exists would follow it to the victim.
    EXPECT_FALSE(fs::is_symlink(album / ".42.jpg.part"));
    EXPECT_TRUE(fs::exists(m_scratch.root() / "elsewhere" / "victim"));
}

} // namespace
