// Drawing each frame only where it differs from the last must not change a single pixel on any
// screen: roads through the launch, the home screen, the quit question, the map, a hopping game and
// its reward board are played headless both ways and every picture they take is compared.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {
namespace fs = std::filesystem;

fs::path outDir(const std::string& road, const std::string& redraw)
{
    return fs::path(MELLIVO_BINARY_DIR) / "test-out" / "redraw" / (road + "-" + redraw);
}

// Plays bench/screens/ROAD.txt on a fresh store; its pictures land in out/ below the folder.
int play(const std::string& road, const std::string& redraw)
{
    const fs::path dir = outDir(road, redraw);
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "out");
    const std::string command = "cd '" + dir.string() +
                                "' && '" MELLIVO_BINARY_DIR "/mellivo' --headless --redraw=" + redraw +
                                " --data-dir data --storage-dir data --script '" MELLIVO_SOURCE_DIR "/bench/screens/" +
                                road + ".txt' >output.txt 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// RGBA rows of a picture; empty when it cannot be read.
std::vector<uint8_t> rgba(const fs::path& path, int& width, int& height)
{
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) {
        return {};
    }
    SDL_Surface* picture = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    width = picture->w;
    height = picture->h;
    std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        std::memcpy(&rows[static_cast<size_t>(y) * width * 4],
                    static_cast<const uint8_t*>(picture->pixels) + static_cast<size_t>(y) * picture->pitch,
                    static_cast<size_t>(width) * 4);
    }
    SDL_FreeSurface(picture);
    return rows;
}

TEST(RedrawChanged, EveryPictureOfTheRoadsIsTheSameAsWhenEveryFrameIsDrawnWhole)
{
    for (const char* road : {"launch", "land"}) {
        SCOPED_TRACE(road);
        ASSERT_EQ(play(road, "whole"), 0);
        ASSERT_EQ(play(road, "changed"), 0);
        size_t pictures = 0;
        for (const auto& entry : fs::directory_iterator(outDir(road, "whole") / "out")) {
            const std::string name = entry.path().filename().string();
            int w = 0, h = 0, cw = 0, ch = 0;
            const std::vector<uint8_t> whole = rgba(entry.path(), w, h);
            const std::vector<uint8_t> changed = rgba(outDir(road, "changed") / "out" / name, cw, ch);
            ASSERT_FALSE(whole.empty()) << name;
            ASSERT_EQ(cw, w) << name;
            ASSERT_EQ(ch, h) << name;
            size_t differing = 0;
            for (size_t i = 0; i < whole.size(); i += 4) {
                differing += std::memcmp(&whole[i], &changed[i], 4) != 0 ? 1 : 0;
            }
            EXPECT_EQ(differing, 0u) << name << ": pixels that differ";
            ++pictures;
        }
        EXPECT_GT(pictures, 0u) << "the road took no pictures";
    }
}

} // namespace
