#include "engine/web/BrowserCodecs.h"

#include <emscripten.h>

#include <cstdlib>

#include "engine/base/Log.h"

namespace {

// Each call hands back malloc'ed bytes (or 0) and their sizes through out-pointers.
EM_JS(uint8_t*, jsDecodedPicture, (const char* name, int* width, int* height),
      { return Module.mellivoBrowser.decodedPicture(UTF8ToString(name), width, height); });

EM_JS(uint8_t*, jsEncodeJpeg, (const uint8_t* rgba, int width, int height, int quality, int* size),
      { return Module.mellivoBrowser.encodeJpeg(rgba, width, height, quality, size); });

EM_JS(int, jsOpenFont, (const char* path, int size),
      { return Module.mellivoBrowser.openFont(UTF8ToString(path), size); });

EM_JS(int, jsTextWidth, (int font, const char* text),
      { return Module.mellivoBrowser.textWidth(font, UTF8ToString(text)); });

EM_JS(int, jsFontMetric, (int font, int which), { return Module.mellivoBrowser.fontMetric(font, which); });

EM_JS(uint8_t*, jsDrawLine, (int font, const char* text, int* width, int* height),
      { return Module.mellivoBrowser.drawLine(font, UTF8ToString(text), width, height); });

EM_JS(char*, jsReadPlist, (const uint8_t* bytes, int size), { return Module.mellivoBrowser.readPlist(bytes, size); });

bool takeBytes(uint8_t* bytes, size_t size, std::vector<uint8_t>& out)
{
    if (bytes == nullptr) {
        return false;
    }
    out.assign(bytes, bytes + size);
    std::free(bytes);
    return true;
}

} // namespace

namespace engine {

bool BrowserCodecs::decodedPicture(const std::string& name, std::vector<uint8_t>& rgba, int& width, int& height)
{
    width = 0;
    height = 0;
    uint8_t* pixels = jsDecodedPicture(name.c_str(), &width, &height);
    return takeBytes(pixels, static_cast<size_t>(width) * height * 4, rgba);
}

bool BrowserCodecs::encodeJpeg(const std::vector<uint8_t>& rgba, int width, int height, int quality,
                               std::vector<uint8_t>& out)
{
    int size = 0;
    uint8_t* bytes = jsEncodeJpeg(rgba.data(), width, height, quality, &size);
    if (!takeBytes(bytes, static_cast<size_t>(size), out)) {
        log("BrowserCodecs: the browser did not encode a %d x %d JPEG", width, height);
        return false;
    }
    return true;
}

int BrowserCodecs::openFont(const std::string& fullPath, int size)
{
    return jsOpenFont(fullPath.c_str(), size);
}

int BrowserCodecs::textWidth(int font, const std::string& text)
{
    return jsTextWidth(font, text.c_str());
}

int BrowserCodecs::lineSkip(int font)
{
    return jsFontMetric(font, 0);
}

int BrowserCodecs::fontHeight(int font)
{
    return jsFontMetric(font, 1);
}

bool BrowserCodecs::drawLine(int font, const std::string& text, std::vector<uint8_t>& rgba, int& width, int& height)
{
    width = 0;
    height = 0;
    uint8_t* pixels = jsDrawLine(font, text.c_str(), &width, &height);
    return takeBytes(pixels, static_cast<size_t>(width) * height * 4, rgba);
}

bool BrowserCodecs::readPlist(const std::vector<uint8_t>& bytes, std::string& lines)
{
    char* text = jsReadPlist(bytes.data(), static_cast<int>(bytes.size()));
    if (text == nullptr) {
        return false;
    }
    lines = text;
    std::free(text);
    return true;
}

} // namespace engine
