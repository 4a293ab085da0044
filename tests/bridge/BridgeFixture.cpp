/*
 * Points the engine's external storage and writable paths at a fresh temporary folder for as long
 * as a ScratchStorage lives, and gives tests two ways to look at what was saved there: sorted file
 * names and a decoded JPEG. The paths, the platform and the clock belong to the whole process, so
 * of two live objects the later one's paths count.
 */
#include "BridgeFixture.h"

#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/core/Application.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <unistd.h>

namespace bridgetest {

namespace fs = std::filesystem;

ScratchStorage::ScratchStorage()
{
    static int counter = 0;
    // The process id keeps parallel test runs apart and the counter keeps objects of one run
    // apart, as in -4321-1 and -4321-2.
    m_root =
        fs::temp_directory_path() / ("mellivo-bridge-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(m_root);
    fs::create_directories(storage());
    fs::create_directories(writable());
    engine::FileUtils::getInstance()->setExternalStoragePath(storage().string());
    engine::FileUtils::getInstance()->setWritablePath(writable().string());
    engine::Application::setTargetPlatform(engine::Platform::Desktop);
}

ScratchStorage::~ScratchStorage()
{
    engine::FileUtils::getInstance()->setExternalStoragePath("");
    engine::FileUtils::getInstance()->setWritablePath("");
    engine::Application::setTargetPlatform(engine::Platform::Desktop);
    engine::Clock::setWallMillisSource({});
    std::error_code ec;
    // Removal needs the owner's rights on the folder, which a test may have taken away. The error
    // code keeps both calls from throwing in a destructor.
    fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_root, ec);
}

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    // With an error code, a missing folder gives an empty list instead of an exception.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

Decoded decodeJpeg(const fs::path& path)
{
    Decoded out;
    SDL_RWops* stream = SDL_RWFromFile(path.c_str(), "rb");
    if (stream == nullptr || !IMG_isJPG(stream)) {
        if (stream != nullptr) {
            SDL_RWclose(stream);
        }
        return out;
    }
    // The 1 makes SDL_image close the stream, also on failure.
    SDL_Surface* loaded = IMG_Load_RW(stream, 1);
    SDL_Surface* rgba = loaded != nullptr ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
    if (rgba != nullptr) {
        out.width = rgba->w;
        out.height = rgba->h;
        out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
        for (int y = 0; y < out.height; ++y) {
            // A surface row may be padded, so pitch can exceed width * 4; copying row by row drops
            // the padding.
            const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
            std::copy(row, row + out.width * 4, out.rgba.begin() + static_cast<ptrdiff_t>(y) * out.width * 4);
        }
    }
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
    return out;
}

} // namespace bridgetest
