// The user's own folders on a desktop: where pictures go. Read from the XDG user-directories
// settings the way desktop file managers read them, with $HOME/Pictures when nothing is set.
#pragma once

#include <string>

namespace engine {

class UserDirectories {
public:
    // XDG_PICTURES_DIR from the environment, else from $XDG_CONFIG_HOME/user-dirs.dirs
    // (~/.config/user-dirs.dirs), else $HOME/Pictures. "" when there is no home either.
    static std::string picturesDirectory();

    // The value of one "XDG_<NAME>_DIR=..." line in user-dirs.dirs text, with "$HOME" expanded;
    // "" when absent, malformed, relative, or set to the home folder itself (which means off).
    static std::string parseUserDirsEntry(const std::string& text, const std::string& key, const std::string& home);
};

} // namespace engine
