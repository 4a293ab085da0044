// Screenshots: the current framebuffer read back, turned the right way up, written as PNG.
// Used by the headless host's "shot" command; needs a current GL context.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hosts {

class Screenshot {
public:
    // Reads width x height pixels of the bound framebuffer as opaque RGBA, top row first.
    static bool readFramebuffer(int width, int height, std::vector<uint8_t>& rgba);
    // Writes RGBA pixels (top row first) as a PNG file, creating missing parent directories.
    static bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
    // Both of the above.
    static bool save(const std::string& path, int width, int height);
};

} // namespace hosts
