#include "hosts/desktop/WindowIcon.h"

#include <SDL.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/base/Log.h"

namespace hosts {
namespace {

constexpr const char* kIconFile = "icons/hicolor/128x128/apps/mellivo.png";

} // namespace

std::string WindowIcon::path(const std::string& assetRoot)
{
    std::filesystem::path root(assetRoot);
    // "assets/" and "assets" alike: the folder's parent.
    if (!root.has_filename()) {
        root = root.parent_path();
    }
    return (root.parent_path() / kIconFile).string();
}

bool WindowIcon::apply(SDL_Window* window, const std::string& assetRoot)
{
    std::string file = path(assetRoot);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, file.c_str()) == 0) {
        engine::log("DesktopHost: no window icon (%s: %s)", file.c_str(), image.message);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        engine::log("DesktopHost: no window icon (%s: %s)", file.c_str(), image.message);
        png_image_free(&image);
        return false;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), static_cast<int>(image.width), static_cast<int>(image.height),
                                           32, static_cast<int>(image.width) * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        engine::log("DesktopHost: no window icon: %s", SDL_GetError());
        return false;
    }
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
    return true;
}

} // namespace hosts
