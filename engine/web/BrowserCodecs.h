// The browser's own decoders and encoders that the engine borrows in the web build: JPEG pictures
// (decoded by the page as the game starts), JPEG photos, canvas text and plist reading.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class BrowserCodecs {
public:
    // A JPEG of the asset pack as the page decoded it: straight RGBA rows. false when the page
    // holds no such picture, or not yet (the name is the asset path, "Care/bg.jpg").
    static bool decodedPicture(const std::string& name, std::vector<uint8_t>& rgba, int& width, int& height);
    // Opaque RGBA rows encoded as JPEG by a canvas; false (logged) when the browser refused.
    static bool encodeJpeg(const std::vector<uint8_t>& rgba, int width, int height, int quality,
                           std::vector<uint8_t>& out);

    // A TrueType file of the asset pack at a size in pixels, as the page's canvas draws it;
    // 0 when the page has not loaded that font.
    static int openFont(const std::string& fullPath, int size);
    static int textWidth(int font, const std::string& text);
    static int lineSkip(int font);
    static int fontHeight(int font);
    // One line of white text with its alpha, height fontHeight(font); false when nothing drew.
    static bool drawLine(int font, const std::string& text, std::vector<uint8_t>& rgba, int& width, int& height);

    // The top-level dictionary of an XML property list, read by the browser's XML parser, as
    // lines of "key\tkind\tvalue" (kind: real, integer, bool, string). false when it is no plist.
    static bool readPlist(const std::vector<uint8_t>& bytes, std::string& lines);
};

} // namespace engine
