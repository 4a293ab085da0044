/*
 * Turns the bound framebuffer into a PNG file: the pixels are read back, flipped, made opaque and
 * handed to the image writer. A failed read ends the save before the file system is touched.
 */
#include "hosts/headless/Screenshot.h"

#include <GLES2/gl2.h>

#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/render/Image.h"

namespace hosts {

bool Screenshot::readFramebuffer(int width, int height, std::vector<uint8_t>& rgba)
{
    if (width <= 0 || height <= 0) {
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> bottomUp(rowBytes * static_cast<size_t>(height));
    // Rows must follow one another without padding, as the buffer is sized for exactly width * 4
    // bytes a row.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    GLenum glError = glGetError();
    if (glError != GL_NO_ERROR) {
        engine::log("Screenshot: reading the framebuffer failed (GL error 0x%x)", glError);
        return false;
    }
    // GL rows start at the bottom; a picture file starts at the top.
    rgba.resize(bottomUp.size());
    // With a height of 3, picture row 0 comes from GL row 2, row 1 from row 1 and row 2 from row
    // 0.
    for (int y = 0; y < height; ++y) {
        std::memcpy(&rgba[static_cast<size_t>(y) * rowBytes], &bottomUp[static_cast<size_t>(height - 1 - y) * rowBytes],
                    rowBytes);
    }
    // What the screen shows is opaque, whatever the blending left in the alpha channel.
    for (size_t i = 3; i < rgba.size(); i += 4) {
        rgba[i] = 255;
    }
    return true;
}

bool Screenshot::writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba)
{
    // The writer gets a bare pointer, so the buffer's size has to be checked here.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        engine::log("Screenshot: no pixels to write to %s", path.c_str());
        return false;
    }
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // Taking an error code keeps a failure from throwing; the result returned is the writer's.
    std::error_code ec;
    if (!parent.empty()) {
        std::filesystem::create_directories(parent, ec);
    }
    return engine::Image::writePng(path, width, height, rgba.data());
}

bool Screenshot::save(const std::string& path, int width, int height)
{
    std::vector<uint8_t> rgba;
    return readFramebuffer(width, height, rgba) && writePng(path, width, height, rgba);
}

} // namespace hosts
