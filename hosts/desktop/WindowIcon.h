// The game's icon on the desktop window, read from the icon theme folder that the build and the
// install put beside the asset pack (../icons/hicolor/ seen from it).
#pragma once

#include <string>

struct SDL_Window;

namespace hosts {

class WindowIcon {
public:
    WindowIcon() = delete;

    // The icon file used for the window, below the asset folder's parent.
    static std::string path(const std::string& assetRoot);
    // Sets the icon; false (logged) when the picture cannot be read.
    static bool apply(SDL_Window* window, const std::string& assetRoot);
};

} // namespace hosts
