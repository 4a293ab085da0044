/*
 * Holds a picture as RGBA bytes, reads it from PNG and writes it as PNG or JPEG. The native build
 * codes with libpng and libjpeg, the browser build with lodepng and the browser's own JPEG
 * encoder. Both save paths write a neighbour file ending in .part and rename it once complete, so
 * a failed save leaves an earlier file at the path in place.
 */
#include "engine/render/Image.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef __EMSCRIPTEN__
#include "engine/web/BrowserCodecs.h"
#include "third_party/lodepng/lodepng.h"
#else
#include <jpeglib.h>
#include <png.h>
#endif

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

#ifndef __EMSCRIPTEN__
// The manager must stay the first member: libjpeg hands back a pointer to it, and onJpegError
// casts that to the whole struct to reach the jump buffer.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg's default reaction to an error ends the process; jump back to the caller instead.
void onJpegError(j_common_ptr info)
{
    auto* error = reinterpret_cast<JpegError*>(info->err);
    char message[JMSG_LENGTH_MAX] = {};
    (*info->err->format_message)(info, message);
    log("Image: JPEG encoder failed: %s", message);
    // An error_exit handler must not return to libjpeg. The jump lands at the setjmp in
    // encodeJpeg, which cleans up and returns false.
    std::longjmp(error->jump, 1);
}

#endif

// Colour without transparency: each pixel as it shows over black.
std::vector<uint8_t> opaqueRows(const std::vector<uint8_t>& rgba)
{
    std::vector<uint8_t> rgb(rgba.size() / 4 * 3);
    for (size_t i = 0, o = 0; i < rgba.size(); i += 4, o += 3) {
        unsigned a = rgba[i + 3];
        for (size_t c = 0; c < 3; ++c) {
            // Adding 127 rounds to the nearest value: 100 at alpha 129 gives (12900 + 127) / 255 =
            // 51, where plain division would give 50. The channels are taken as not yet multiplied
            // by alpha.
            rgb[o + c] = static_cast<uint8_t>((rgba[i + c] * a + 127) / 255);
        }
    }
    return rgb;
}

#ifdef __EMSCRIPTEN__
// The browser's canvas encodes: it takes RGBA, so the colour rows get an opaque alpha back.
bool encodeJpeg(const std::vector<uint8_t>& rgb, int width, int height, int quality, std::vector<uint8_t>& out)
{
    std::vector<uint8_t> rgba(rgb.size() / 3 * 4, 255);
    for (size_t i = 0, o = 0; i < rgb.size(); i += 3, o += 4) {
        rgba[o] = rgb[i];
        rgba[o + 1] = rgb[i + 1];
        rgba[o + 2] = rgb[i + 2];
    }
    return BrowserCodecs::encodeJpeg(rgba, width, height, quality, out);
}
#else
bool encodeJpeg(const std::vector<uint8_t>& rgb, int width, int height, int quality, std::vector<uint8_t>& out)
{
    jpeg_compress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = onJpegError;
    // Starting from null makes jpeg_mem_dest allocate the output itself; it is then ours to free.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Zero on the direct pass, non-zero when onJpegError jumps back. Set before the libjpeg calls
    // that can fail. Do not create objects with destructors among those calls, as longjmp does not
    // run them.
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const size_t stride = static_cast<size_t>(width) * 3;
    // jpeg_write_scanlines advances next_scanline, which serves as both loop counter and row
    // index; a row 100 pixels wide is 300 bytes long.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    out.assign(buffer, buffer + size);
    std::free(buffer);
    return true;
}

#endif

bool writeWhole(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const std::string partial = path + ".part";
    FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr) {
        log("Image: cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the condition so the file is closed even after a short write. Buffered
    // data may fail to reach the disk only here, so its result counts too.
    ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(partial.c_str(), path.c_str()) != 0) {
        log("Image: cannot write %s: %s", path.c_str(), std::strerror(errno));
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

bool endsWith(const std::string& text, const std::string& tail)
{
    if (text.size() < tail.size()) {
        return false;
    }
    // Compares from the back, within the length checked above. Only the text is lowered, so the
    // tail must be given in lower case: "A.PNG" matches ".png".
    return std::equal(tail.rbegin(), tail.rend(), text.rbegin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

} // namespace

Image* Image::create(int width, int height, std::vector<uint8_t> rgba)
{
    return createAutoreleased<Image>(width, height, std::move(rgba));
}

Image* Image::createWithPngFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!FileUtils::getInstance()->readFile(path, bytes) || bytes.empty()) {
        log("Image: cannot read %s", path.c_str());
        return nullptr;
    }
    std::vector<uint8_t> rgba;
    unsigned width = 0;
    unsigned height = 0;
#ifdef __EMSCRIPTEN__
    unsigned char* decoded = nullptr;
    const unsigned code = lodepng_decode32(&decoded, &width, &height, bytes.data(), bytes.size());
    if (code != 0) {
        log("Image: cannot decode %s: %s", path.c_str(), lodepng_error_text(code));
        return nullptr;
    }
    // Copied into the vector because lodepng allocates its own output, which the caller has to
    // free.
    rgba.assign(decoded, decoded + static_cast<size_t>(width) * height * 4);
    std::free(decoded);
#else
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        log("Image: cannot decode %s: %s", path.c_str(), image.message);
        png_image_free(&image);
        return nullptr;
    }
    // Makes libpng convert palette, grey or 16-bit files to four 8-bit channels. It must be set
    // before PNG_IMAGE_SIZE, which computes the buffer size from it.
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        log("Image: cannot decode %s: %s", path.c_str(), image.message);
        png_image_free(&image);
        return nullptr;
    }
    width = image.width;
    height = image.height;
#endif
    return create(static_cast<int>(width), static_cast<int>(height), std::move(rgba));
}

bool Image::init(int width, int height, std::vector<uint8_t> rgba)
{
    // A 2 x 3 picture needs exactly 24 bytes. Signs are tested first, since a negative size would
    // turn huge as size_t. getPixel relies on this match when it indexes the buffer.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        log("Image: %d x %d pixels do not match %zu bytes", width, height, rgba.size());
        return false;
    }
    m_width = width;
    m_height = height;
    m_rgba = std::move(rgba);
    return true;
}

Color4B Image::getPixel(int x, int y) const
{
    // Outside the picture the answer is transparent black, so callers may probe past the edges.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return Color4B{0, 0, 0, 0};
    }
    // Rows follow each other without gaps: in a picture 10 wide, pixel (3, 2) starts at byte (2 *
    // 10 + 3) * 4 = 92.
    const uint8_t* p = &m_rgba[(static_cast<size_t>(y) * m_width + x) * 4];
    return Color4B{p[0], p[1], p[2], p[3]};
}

bool Image::saveToFile(const std::string& path) const
{
    // Any other ending, or none, gives a JPEG and so loses the transparency.
    if (endsWith(path, ".png")) {
        return saveToPng(path);
    }
    return saveToJpeg(path);
}

bool Image::saveToJpeg(const std::string& path, int quality) const
{
    std::vector<uint8_t> encoded;
    if (!encodeJpeg(opaqueRows(m_rgba), m_width, m_height, quality, encoded)) {
        log("Image: %s not saved", path.c_str());
        return false;
    }
    return writeWhole(path, encoded);
}

bool Image::saveToPng(const std::string& path) const
{
    return writePng(path, m_width, m_height, m_rgba.data());
}

#ifdef __EMSCRIPTEN__
// The pointer carries no length: rgba must hold width * height * 4 bytes.
bool Image::writePng(const std::string& path, int width, int height, const uint8_t* rgba)
{
    unsigned char* encoded = nullptr;
    size_t size = 0;
    const unsigned code =
        lodepng_encode32(&encoded, &size, rgba, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (code != 0) {
        log("Image: cannot save %s: %s", path.c_str(), lodepng_error_text(code));
        std::free(encoded);
        return false;
    }
    std::vector<uint8_t> bytes(encoded, encoded + size);
    std::free(encoded);
    return writeWhole(path, bytes);
}
#else
bool Image::writePng(const std::string& path, int width, int height, const uint8_t* rgba)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    const std::string partial = path + ".part";
    // Zero means failure here, the reverse of lodepng's codes. libpng writes the file itself, so
    // the .part and rename steps are done here and not through writeWhole.
    if (png_image_write_to_file(&image, partial.c_str(), 0, rgba, 0, nullptr) == 0) {
        log("Image: cannot save %s: %s", path.c_str(), image.message);
        png_image_free(&image);
        std::remove(partial.c_str());
        return false;
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        log("Image: cannot save %s: %s", path.c_str(), std::strerror(errno));
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

#endif

} // namespace engine
