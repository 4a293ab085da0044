// Pixels in memory: straight (not premultiplied) RGBA rows, top row first. Render textures make
// them; they can be saved as JPEG (colour only, transparency dropped) or PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Ref.h"

namespace engine {

class Image : public Ref {
public:
    // nullptr when the size is not positive or the pixel count does not match.
    static Image* create(int width, int height, std::vector<uint8_t> rgba);
    bool init(int width, int height, std::vector<uint8_t> rgba);
    // A PNG file's pixels (asset paths are resolved), for looking at a picture's shape on the
    // CPU; nullptr (logged) when it cannot be read or decoded.
    static Image* createWithPngFile(const std::string& path);

    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    const std::vector<uint8_t>& getData() const { return m_rgba; }
    // x from the left, y from the top; transparent black outside the picture.
    Color4B getPixel(int x, int y) const;

    // The format follows the extension: ".png" writes PNG, anything else JPEG. The file appears
    // whole or not at all (written beside it, then renamed). false (logged) on failure.
    bool saveToFile(const std::string& path) const;
    bool saveToJpeg(const std::string& path, int quality = 90) const;
    bool saveToPng(const std::string& path) const;
    // Straight RGBA rows, top row first, written as a PNG file the same whole-or-nothing way.
    static bool writePng(const std::string& path, int width, int height, const uint8_t* rgba);

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_rgba;
};

} // namespace engine
