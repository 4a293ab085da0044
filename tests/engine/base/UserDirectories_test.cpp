/*
 * Tests how the pictures folder is found, first by parsing settings text directly and then through
 * the real environment and a settings file in a temporary home. ScopedEnv changes variables for
 * the length of a block, so the lookup cases can be nested without disturbing each other or later
 * tests.
 */
#include <gtest/gtest.h>

#include "engine/base/UserDirectories.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

using engine::UserDirectories;
namespace fs = std::filesystem;

TEST(UserDirectories, ReadsThePicturesLineOfUserDirs)
{
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    };
    // An empty expected string means the text holds no usable entry.
    const Case cases[] = {
        {"home relative", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/ana/Bilder"},
        {"absolute, trailing slash", "XDG_PICTURES_DIR=\"/srv/photos/\"", "/srv/photos"},
        {"spaces and an escaped quote", "  XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"  \r\n", "/home/ana/My \"Pics\""},
        {"last line wins", "XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"", "/home/ana/b"},
        {"commented out", "# XDG_PICTURES_DIR=\"$HOME/x\"", ""},
        {"home itself means off", "XDG_PICTURES_DIR=\"$HOME/\"", ""},
        {"relative path ignored", "XDG_PICTURES_DIR=\"Pictures\"", ""},
        {"unquoted ignored", "XDG_PICTURES_DIR=$HOME/Pictures", ""},
        {"other variable only", "XDG_PICTURES_DIRS=\"/x\"\nXDG_MUSIC_DIR=\"$HOME/Music\"", ""},
        {"$HOMEX is not $HOME", "XDG_PICTURES_DIR=\"$HOMEX/p\"", ""},
        {"empty file", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UserDirectories::parseUserDirsEntry(c.text, "XDG_PICTURES_DIR", "/home/ana"), c.expected);
    }
}

// Sets or clears an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // Only the pointer to the name is kept, so the name must outlive the object; the string
    // literals used here do.
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name)
    {
        // The old value is copied before setenv can overwrite it. If there was none, m_old stays
        // empty and the destructor unsets the variable rather than setting it to an empty string.
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    ~ScopedEnv() { m_old ? setenv(m_name, m_old->c_str(), 1) : unsetenv(m_name); }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(UserDirectories, PicturesComeFromTheEnvironmentThenTheSettingsThenHome)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    fs::path home = fs::temp_directory_path() / ("mellivo-home-" + std::to_string(::getpid()));
    fs::create_directories(home / ".config");
    // The three variables are fixed up front so that the developer's own settings cannot affect
    // the results.
    ScopedEnv homeEnv("HOME", home.string());
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv pictures("XDG_PICTURES_DIR", std::nullopt);

    EXPECT_EQ(UserDirectories::picturesDirectory(), (home / "Pictures").string()) << "no settings";
    // The temporary stream closes at the end of this statement, so the line is on disk before the
    // next lookup.
    std::ofstream(home / ".config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n";
    EXPECT_EQ(UserDirectories::picturesDirectory(), (home / "Fotos").string());
    {
        // This folder is not created, so no settings are found and the lookup falls back to
        // Pictures under home, although .config still holds a file.
        ScopedEnv elsewhere("XDG_CONFIG_HOME", (home / "nowhere").string());
        EXPECT_EQ(UserDirectories::picturesDirectory(), (home / "Pictures").string()) << "settings looked up there";
    }
    {
        // The variable wins over the Fotos entry, which is still in the settings file.
        ScopedEnv chosen("XDG_PICTURES_DIR", "/data/pics");
        EXPECT_EQ(UserDirectories::picturesDirectory(), "/data/pics");
    }
    {
        // With no home there is nothing to build the default from, and the result is an empty
        // string.
        ScopedEnv noHome("HOME", std::nullopt);
        EXPECT_EQ(UserDirectories::picturesDirectory(), "");
    }
    fs::remove_all(home);
}

} // namespace
