// The desktop and headless hosts' device services: where the album goes and the gallery refresh,
// alone and as the running program installs them.
#include <gtest/gtest.h>

#include "Classes/util/HostServices.h"
#include "Classes/util/STFileUtility.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "hosts/services/DesktopServices.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A scratch folder under the build tree, and HOME and the pictures variable pointed into it.
class DesktopServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::path(MELLIVO_BINARY_DIR) / "test-out" / "hosts" / (std::string("DesktopServices.") + info->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "home");
        // The old values must be noted before the first setenv below, or TearDown would restore
        // the scratch paths.
        keep("HOME");
        keep("XDG_PICTURES_DIR");
        keep("XDG_CONFIG_HOME");
        setenv("HOME", (m_dir / "home").c_str(), 1);
        // Keeps the account's own configuration from naming a different pictures folder.
        setenv("XDG_CONFIG_HOME", (m_dir / "home" / ".config").c_str(), 1);
        unsetenv("XDG_PICTURES_DIR");
    }
    // The environment, the storage path and the installed services belong to the whole process, so
    // each has to be put back for the tests that follow.
    void TearDown() override
    {
        for (const auto& [name, value] : m_saved) {
            // A variable that did not exist before is removed again; setting it to an empty text
            // would not be the same.
            value.has_value ? setenv(name.c_str(), value.text.c_str(), 1) : unsetenv(name.c_str());
        }
        engine::FileUtils::getInstance()->setExternalStoragePath("");
        HostServices::installDeviceServices(nullptr);
    }
    void keep(const char* name)
    {
        const char* value = std::getenv(name);
        // The text is copied at once, because the pointer from getenv may not survive a later
        // setenv.
        m_saved.push_back({name, {value != nullptr, value != nullptr ? value : ""}});
    }

    struct Saved {
        bool has_value;
        std::string text;
    };
    fs::path m_dir;
    std::vector<std::pair<std::string, Saved>> m_saved;
};

TEST_F(DesktopServicesTest, StorageIsTheChosenFolderElseThePicturesFolderAndTheRefreshOnlyLogs)
{
    hosts::DesktopServices::install();
    DeviceServices* services = HostServices::device();
    ASSERT_NE(dynamic_cast<hosts::DesktopServices*>(services), nullptr);
    EXPECT_EQ(HostServices::loopSoundPlayer(), nullptr) << "loops stay in the audio engine";

    // The chosen folder is tried first, while no Pictures folder exists yet; clearing it below
    // then forces the fallback.
    engine::FileUtils::getInstance()->setExternalStoragePath((m_dir / "chosen").string());
    EXPECT_EQ(services->storagePath(), (m_dir / "chosen").string()) << "--storage-dir wins";
    EXPECT_EQ(STFileUtility::getStoragePath(), services->storagePath()) << "the album asks the installed services";

    // Nothing chosen: the user's pictures folder, made on a fresh account.
    engine::FileUtils::getInstance()->setExternalStoragePath("");
    const std::string pictures = (m_dir / "home" / "Pictures").string();
    EXPECT_EQ(services->storagePath(), pictures);
    // SetUp made only the home folder, so Pictures must have been created by the storagePath call
    // above.
    EXPECT_TRUE(fs::is_directory(pictures));

    size_t mark = engine::LogRing::mark();
    services->refreshGallery(pictures + "/Mellivo/1.jpg");
    // Comparing the whole list also proves that the refresh logged this one line and nothing else.
    EXPECT_EQ(engine::LogRing::linesSince(mark),
              std::vector<std::string>{"DesktopServices::refreshGallery: no gallery on this host, " + pictures +
                                       "/Mellivo/1.jpg stays where it is"});
}

// Without --storage-dir the running program puts the photo in the pictures folder, which only
// the desktop services know about: the built-in ones would have no storage at all.
TEST_F(DesktopServicesTest, TheHeadlessProgramInstallsThemAndThePhotoGoesToThePicturesFolder)
{
    const fs::path script = m_dir / "photo.txt";
    // The unnamed stream closes at the end of the statement, so the script is complete on disk
    // before the program opens it.
    std::ofstream(script) << "seed 7\nwait 4.2\nexpect-scene HomeScene\nwait 1.5\ntap 512 384\nwait 1.5\n"
                             "expect-scene GameSelectLayer\nwait 3.0\ntap 172 706\n"
                             "expect-log \"AlumnAdapter::saveToAlumn path = \"\n"
                             "expect-log \"DesktopServices::refreshGallery: no gallery on this host\"\nwait 0.8\n";
    // The child process inherits HOME from SetUp, so its pictures folder is the scratch one and
    // not the user's.
    const std::string command = "cd '" + m_dir.string() + "' && '" MELLIVO_BINARY_DIR "/mellivo' --data-dir '" +
                                (m_dir / "data").string() + "' --headless --script '" + script.string() + "' >'" +
                                (m_dir / "output.txt").string() + "' 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see " << (m_dir / "output.txt");
    size_t photos = 0;
    std::error_code ec;
    // With the error code a missing folder yields no entries instead of an exception, and the
    // count stays 0 for the check below to report.
    for (const auto& entry : fs::directory_iterator(m_dir / "home" / "Pictures" / "Mellivo", ec)) {
        photos += entry.path().extension() == ".jpg" ? 1 : 0;
    }
    // Exactly one: a second file would mean that the single tap saved the photo twice.
    EXPECT_EQ(photos, 1u);
}

} // namespace
