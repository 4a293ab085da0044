/*
 * Checks which folder the desktop build reports as external storage, with and without a chosen
 * one, and that the gallery refresh and image saving do no more than log or nothing at all. It
 * changes HOME and XDG_PICTURES_DIR for the whole process, so both are put back before the later
 * checks.
 */
#include <gtest/gtest.h>

#include "BridgeFixture.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "jni/utils/STFileUtility.h"
#include "jni/utils/ST_SystemFunction_Android/STSystemFunction.h"

#include <cstdlib>

namespace {

namespace fs = std::filesystem;

TEST(STSystemFunctionDesktop, StorageIsTheChosenFolderElseThePicturesFolderAndTheRefreshOnlyLogs)
{
    bridgetest::ScratchStorage scratch;
    STSystemFunction system;
    EXPECT_EQ(system.getSdCardPath(), scratch.storage().string()) << "--storage-dir wins";
    EXPECT_EQ(STFileUtility::getStoragePath(), system.getSdCardPath());

    // Nothing chosen: the user's pictures folder, made on a fresh account.
    engine::FileUtils::getInstance()->setExternalStoragePath("");
    const char* oldHome = std::getenv("HOME");
    // The value is copied because setenv may invalidate the pointer from getenv. The old pointer
    // is then used only to tell an unset variable from an empty one.
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    const char* oldPictures = std::getenv("XDG_PICTURES_DIR");
    const std::string savedPictures = oldPictures != nullptr ? oldPictures : "";
    setenv("HOME", scratch.root().c_str(), 1);
    unsetenv("XDG_PICTURES_DIR");
    std::string path = system.getSdCardPath();
    EXPECT_EQ(path, (scratch.root() / "Pictures").string());
    EXPECT_TRUE(fs::is_directory(path));
    oldHome != nullptr ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
    if (oldPictures != nullptr) {
        setenv("XDG_PICTURES_DIR", savedPictures.c_str(), 1);
    }

    // Taking the mark just before the call leaves earlier log lines out of the comparison.
    size_t mark = engine::LogRing::mark();
    system.refreshDCIM(path + "/Mellivo/1.jpg");
    EXPECT_EQ(engine::LogRing::linesSince(mark),
              std::vector<std::string>{"STSystemFunction::refreshDCIM: no gallery on this host, " + path +
                                       "/Mellivo/1.jpg stays where it is"});
    bool called = false;
    system.saveImage(path, nullptr, [&called](bool) { called = true; });
    EXPECT_FALSE(called) << "this host has no image saving of its own";
}

} // namespace
