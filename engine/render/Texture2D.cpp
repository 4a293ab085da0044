#include "engine/render/Texture2D.h"

#ifdef __EMSCRIPTEN__
#include "engine/web/BrowserCodecs.h"
#include "third_party/lodepng/lodepng.h"
#else
#include <jpeglib.h>
#include <png.h>
#endif

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/GLContext.h"
#include "engine/render/TextureListener.h"

namespace engine {

namespace {

std::set<Texture2D*>& liveTextures()
{
    static auto* textures = new std::set<Texture2D*>();
    return *textures;
}

std::vector<TextureListener*>& listeners()
{
    static auto* registered = new std::vector<TextureListener*>();
    return *registered;
}

uint64_t nextVersion()
{
    static uint64_t last = 0;
    return ++last;
}

void tellChanging(GLuint name)
{
    // Copied: a listener may come or go while it is told.
    const std::vector<TextureListener*> told = listeners();
    for (TextureListener* listener : told) {
        listener->textureChanging(name);
    }
}

// Binds a texture for a moment and puts the previous binding back: the renderer keeps track of
// what it bound last and would otherwise draw a pending batch with this texture.
class ScopedBinding {
public:
    explicit ScopedBinding(GLuint name)
    {
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_previous);
        glBindTexture(GL_TEXTURE_2D, name);
    }
    ~ScopedBinding() { glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_previous)); }
    ScopedBinding(const ScopedBinding&) = delete;
    ScopedBinding& operator=(const ScopedBinding&) = delete;

private:
    GLint m_previous = 0;
};

bool hasCurrentContext()
{
    // Uploading needs a GL context; without one (tests of the scene graph) the pixels wait.
    return GLContext::isCurrent();
}

// The decoder for the bytes by their signature: "PNG", "JPG", or nullptr for anything else.
const char* pictureType(const std::vector<uint8_t>& bytes)
{
    static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    static constexpr uint8_t kJpeg[] = {0xff, 0xd8, 0xff};
    if (bytes.size() >= sizeof(kPng) && std::memcmp(bytes.data(), kPng, sizeof(kPng)) == 0) {
        return "PNG";
    }
    if (bytes.size() >= sizeof(kJpeg) && std::memcmp(bytes.data(), kJpeg, sizeof(kJpeg)) == 0) {
        return "JPG";
    }
    return nullptr;
}

// The largest side a picture may claim. Ours are far smaller; a damaged header claiming more
// would have the decoder work through hundreds of megabytes of made-up pixels.
constexpr unsigned kLargestSide = 4096;

#ifdef __EMSCRIPTEN__
// The browser decodes the pack's JPEG pictures as the game starts (the screens after the first
// wait for them); a JPEG from anywhere else has no decoder here.
bool decodeJpeg(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& rows, int& width, int& height,
                std::string& error, const std::string& name)
{
    if (!BrowserCodecs::decodedPicture(name, rows, width, height)) {
        error = "no JPEG decoder for a picture outside the asset pack";
        return false;
    }
    return true;
}

// PNG through LodePNG from memory, its size checked from the header before a pixel is decoded.
bool decodePng(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& rows, int& width, int& height,
               std::string& error)
{
    LodePNGState state;
    lodepng_state_init(&state);
    unsigned w = 0;
    unsigned h = 0;
    unsigned code = lodepng_inspect(&w, &h, &state, bytes.data(), bytes.size());
    lodepng_state_cleanup(&state);
    if (code != 0) {
        error = lodepng_error_text(code);
        return false;
    }
    if (w == 0 || h == 0 || w > kLargestSide || h > kLargestSide) {
        error = "a size of " + std::to_string(w) + " x " + std::to_string(h);
        return false;
    }
    unsigned char* pixels = nullptr;
    code = lodepng_decode32(&pixels, &w, &h, bytes.data(), bytes.size());
    if (code != 0) {
        std::free(pixels);
        error = lodepng_error_text(code);
        return false;
    }
    rows.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    std::free(pixels);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

#else
struct JpegDecodeError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg's default reaction to an error ends the process; jump back with its message instead.
void onJpegDecodeError(j_common_ptr info)
{
    auto* error = reinterpret_cast<JpegDecodeError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// JPEG through libjpeg from memory, its size checked from the header before a pixel is decoded.
// Nothing with a destructor lives between the setjmp and the decoding.
bool decodeJpeg(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& rows, int& width, int& height,
                std::string& error)
{
    jpeg_decompress_struct info{};
    JpegDecodeError failure{};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = onJpegDecodeError;
    failure.manager.output_message = [](j_common_ptr) {};
    if (setjmp(failure.jump) != 0) {
        jpeg_destroy_decompress(&info);
        error = failure.message;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > kLargestSide ||
        info.image_height > kLargestSide) {
        std::snprintf(failure.message, sizeof(failure.message), "a size of %u x %u", info.image_width,
                      info.image_height);
        jpeg_destroy_decompress(&info);
        error = failure.message;
        return false;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    rows.assign(static_cast<size_t>(info.output_width) * info.output_height * 4, 0);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rows.data() + static_cast<size_t>(info.output_scanline) * info.output_width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// PNG through libpng's own reader of bytes in memory. SDL_image's stream reader lets a chunk that
// claims to run past the end be read on for minutes.
bool decodePng(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& rows, int& width, int& height,
               std::string& error)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    if (image.width == 0 || image.height == 0 || image.width > kLargestSide || image.height > kLargestSide) {
        error = "a size of " + std::to_string(image.width) + " x " + std::to_string(image.height);
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    rows.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rows.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

#endif

// The whole pixels a rectangle of texels touches, with the one pixel around it that filtering at
// its edges reads, cut to the picture.
struct PixelSpan {
    int x0, y0, x1, y1;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

PixelSpan filteredSpan(const Rect& pixels, int width, int height)
{
    return {std::max(0, static_cast<int>(std::floor(pixels.getMinX())) - 1),
            std::max(0, static_cast<int>(std::floor(pixels.getMinY())) - 1),
            std::min(width, static_cast<int>(std::ceil(pixels.getMaxX())) + 1),
            std::min(height, static_cast<int>(std::ceil(pixels.getMaxY())) + 1)};
}

void premultiply(std::vector<uint8_t>& rgba)
{
    uint8_t* pixel = rgba.data();
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const unsigned a = pixel[i + 3];
        if (a == 255) {
            continue; // most pixels of most pictures: nothing to scale
        }
        for (size_t c = 0; c < 3; ++c) {
            // (x * a + 127) / 255 exactly, without the division.
            const unsigned t = pixel[i + c] * a + 128;
            pixel[i + c] = static_cast<uint8_t>((t + (t >> 8)) >> 8);
        }
    }
}

// Each texel of the result is the rounded average of a 2 x 2 block; an odd last row or column
// stands in for its missing neighbour.
std::vector<uint8_t> halveRows(const std::vector<uint8_t>& pixels, int width, int height)
{
    const int halfW = (width + 1) / 2;
    const int halfH = (height + 1) / 2;
    std::vector<uint8_t> half(static_cast<size_t>(halfW) * halfH * 4);
    for (int y = 0; y < halfH; ++y) {
        const uint8_t* top = &pixels[static_cast<size_t>(2 * y) * width * 4];
        const uint8_t* bottom = &pixels[static_cast<size_t>(std::min(2 * y + 1, height - 1)) * width * 4];
        uint8_t* out = &half[static_cast<size_t>(y) * halfW * 4];
        for (int x = 0; x < halfW; ++x) {
            const int left = 2 * x * 4;
            const int right = std::min(2 * x + 1, width - 1) * 4;
            for (int c = 0; c < 4; ++c) {
                const unsigned sum = top[left + c] + top[right + c] + bottom[left + c] + bottom[right + c];
                out[x * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
            }
        }
    }
    return half;
}

// Straight RGBA rows of a PNG or JPEG picture, top row first; false (logged) for anything else.
bool decodeRows(const std::vector<uint8_t>& bytes, const std::string& name, std::vector<uint8_t>& rows, int& width,
                int& height)
{
    if (bytes.empty()) {
        log("Texture2D: no picture data for %s", name.c_str());
        return false;
    }
    // Our pictures are PNG and JPEG, read by libpng and libjpeg straight from memory; nothing
    // else is offered damaged bytes (SDL_image's SVG reader leaks on some, its PNG reader can be
    // kept busy for minutes).
    const char* type = pictureType(bytes);
    if (type == nullptr) {
        log("Texture2D: cannot decode %s: not a PNG or JPEG picture", name.c_str());
        return false;
    }
    std::string error;
    const bool png = std::strcmp(type, "PNG") == 0;
#ifdef __EMSCRIPTEN__
    const bool decoded =
        png ? decodePng(bytes, rows, width, height, error) : decodeJpeg(bytes, rows, width, height, error, name);
#else
    const bool decoded =
        png ? decodePng(bytes, rows, width, height, error) : decodeJpeg(bytes, rows, width, height, error);
#endif
    if (!decoded) {
        log("Texture2D: cannot decode %s: %s", name.c_str(), error.c_str());
        return false;
    }
    return true;
}

} // namespace

Texture2D::Texture2D() : m_version(nextVersion())
{
    static uint64_t made = 0;
    m_serial = ++made;
    liveTextures().insert(this);
}

Texture2D::~Texture2D()
{
    liveTextures().erase(this);
    if (m_name != 0 && hasCurrentContext()) {
        glDeleteTextures(1, &m_name);
    }
}

Texture2D* Texture2D::createWithFile(const std::string& path)
{
    auto* texture = new Texture2D();
    texture->m_path = path;
    if (!texture->loadFile()) {
        delete texture;
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createWithPixels(const uint8_t* rgba, int width, int height)
{
    if (rgba == nullptr || width <= 0 || height <= 0) {
        log("Texture2D::createWithPixels: no pixels (%d x %d)", width, height);
        return nullptr;
    }
    auto* texture = new Texture2D();
    texture->setPixels(rgba, width, height);
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createWithImageData(const std::vector<uint8_t>& encoded, const std::string& name)
{
    auto* texture = new Texture2D();
    if (!texture->decode(encoded, name)) {
        delete texture;
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createRenderTarget(int width, int height, bool opaque)
{
    if (width <= 0 || height <= 0) {
        log("Texture2D::createRenderTarget: bad size %d x %d", width, height);
        return nullptr;
    }
    auto* texture = new Texture2D();
    texture->m_renderTarget = true;
    texture->m_opaque = opaque;
    texture->m_width = width;
    texture->m_height = height;
    texture->m_contentRect = Rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    texture->autorelease();
    return texture;
}

void Texture2D::markCleared(bool transparent)
{
    if (!m_renderTarget) {
        return;
    }
    m_version = nextVersion();
    m_contentRect = transparent ? Rect() : Rect(0.0f, 0.0f, static_cast<float>(m_width), static_cast<float>(m_height));
}

void Texture2D::markDrawn(const Rect& pixels)
{
    if (!m_renderTarget) {
        return;
    }
    m_version = nextVersion();
    if (pixels.size.width <= 0.0f || pixels.size.height <= 0.0f) {
        return;
    }
    // Whole pixels, inside the texture.
    const float minX = std::max(0.0f, std::floor(pixels.getMinX()));
    const float minY = std::max(0.0f, std::floor(pixels.getMinY()));
    const float maxX = std::min(static_cast<float>(m_width), std::ceil(pixels.getMaxX()));
    const float maxY = std::min(static_cast<float>(m_height), std::ceil(pixels.getMaxY()));
    if (maxX <= minX || maxY <= minY) {
        return;
    }
    const Rect drawn(minX, minY, maxX - minX, maxY - minY);
    const bool empty = m_contentRect.size.width <= 0.0f || m_contentRect.size.height <= 0.0f;
    m_contentRect = empty ? drawn : m_contentRect.unionWith(drawn);
}

void Texture2D::keepTargetPixels(std::vector<uint8_t> rows)
{
    if (!m_renderTarget || rows.size() != static_cast<size_t>(m_width) * m_height * 4) {
        return;
    }
    m_pixels = std::move(rows);
}

void Texture2D::dropKeptPixels()
{
    if (m_renderTarget) {
        std::vector<uint8_t>().swap(m_pixels);
    }
}

bool Texture2D::loadFile()
{
    std::vector<uint8_t> bytes;
    if (!FileUtils::getInstance()->readFile(m_path, bytes) || bytes.empty()) {
        return false;
    }
    return decode(bytes, m_path);
}

bool Texture2D::decode(const std::vector<uint8_t>& bytes, const std::string& name)
{
    std::vector<uint8_t> rows;
    int width = 0;
    int height = 0;
    if (!decodeRows(bytes, name, rows, width, height)) {
        return false;
    }
    adoptPixels(std::move(rows), width, height);
    return true;
}

bool Texture2D::readPremultiplied(std::vector<uint8_t>& pixels) const
{
    if (!m_pixels.empty()) {
        pixels = m_pixels;
        return true;
    }
    std::vector<uint8_t> bytes;
    if (m_path.empty() || !FileUtils::getInstance()->readFile(m_path, bytes)) {
        return false;
    }
    int width = 0;
    int height = 0;
    if (!decodeRows(bytes, m_path, pixels, width, height) || width != m_width || height != m_height) {
        return false;
    }
    premultiply(pixels);
    return true;
}

void Texture2D::setPixels(const uint8_t* rgba, int width, int height)
{
    adoptPixels(std::vector<uint8_t>(rgba, rgba + static_cast<size_t>(width) * height * 4), width, height);
}

void Texture2D::adoptPixels(std::vector<uint8_t> rgba, int width, int height)
{
    premultiply(rgba);
    adoptPremultiplied(std::move(rgba), width, height);
}

void Texture2D::adoptPremultiplied(std::vector<uint8_t> pixels, int width, int height)
{
    m_width = width;
    m_height = height;
    m_pixels = std::move(pixels);
    measureCoverage();
}

bool Texture2D::staysSmall(uint64_t frame, float scale)
{
    // Noted while a copy is in use too: a picture repainted under it is as small as before.
    constexpr float kSameScale = 0.01f;
    const bool again = m_smallFrame + 1 == frame && std::fabs(scale - m_smallScale) <= kSameScale * scale;
    if (m_smallFrame != frame) {
        m_smallFrame = frame;
        m_smallScale = scale;
    }
    return m_halfSize || again;
}

Texture2D* Texture2D::getHalfSize()
{
    if (m_halfSizeTried) {
        return m_halfSize.get();
    }
    m_halfSizeTried = true;
    std::vector<uint8_t> pixels;
    if (m_renderTarget || m_width < 2 || m_height < 2 || !readPremultiplied(pixels)) {
        return nullptr;
    }
    const int width = (m_width + 1) / 2;
    const int height = (m_height + 1) / 2;
    auto* half = new Texture2D();
    half->adoptPremultiplied(halveRows(pixels, m_width, m_height), width, height);
    m_halfSize = half;
    half->release(); // held by m_halfSize alone
    return half;
}

void Texture2D::measureCoverage()
{
    // Lets the renderer skip blending for opaque pictures and leave out transparent margins:
    // on a software rasteriser filling pixels is most of a frame.
    bool opaque = true;
    int minX = m_width;
    int minY = m_height;
    int maxX = -1;
    int maxY = -1;
    m_opaqueRuns.assign(static_cast<size_t>(m_height), OpaqueRun{});
    m_colourRuns.assign(static_cast<size_t>(m_height), ColourRun{});
    m_columnRuns.assign(static_cast<size_t>(m_width), ColourRun{});
    std::vector<ColourRun> columnNow(static_cast<size_t>(m_width)); // the run each column is in
    for (int y = 0; y < m_height; ++y) {
        const uint8_t* row = &m_pixels[static_cast<size_t>(y) * m_width * 4];
        int runStart = 0;
        int colourStart = 0;
        uint32_t colour = 0;
        for (int x = 0; x < m_width; ++x) {
            uint32_t here = 0;
            std::memcpy(&here, row + x * 4, sizeof(here));
            if (x == 0 || here != colour) {
                colourStart = x;
                colour = here;
            }
            if (x + 1 - colourStart > m_colourRuns[y].end - m_colourRuns[y].begin) {
                m_colourRuns[y] = ColourRun{colourStart, x + 1, colour};
            }
            ColourRun& down = columnNow[static_cast<size_t>(x)];
            if (y == 0 || here != down.rgba) {
                down = ColourRun{y, y, here};
            }
            down.end = y + 1;
            ColourRun& longest = m_columnRuns[static_cast<size_t>(x)];
            if (down.end - down.begin > longest.end - longest.begin) {
                longest = down;
            }
            const uint8_t alpha = row[x * 4 + 3];
            opaque = opaque && alpha == 255;
            if (alpha != 255) {
                runStart = x + 1;
            } else if (x + 1 - runStart > m_opaqueRuns[y].end - m_opaqueRuns[y].begin) {
                m_opaqueRuns[y] = OpaqueRun{runStart, x + 1};
            }
            if (alpha == 0) {
                continue;
            }
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    m_opaque = opaque && m_width > 0 && m_height > 0;
    m_contentRect = maxX < 0 ? Rect()
                             : Rect(static_cast<float>(minX), static_cast<float>(minY),
                                    static_cast<float>(maxX - minX + 1), static_cast<float>(maxY - minY + 1));
    measureCells();
}

bool Texture2D::isOneColourWithin(const Rect& pixels) const
{
    if (m_renderTarget || pixels.size.width <= 0.0f || pixels.size.height <= 0.0f || m_colourRuns.empty()) {
        return false;
    }
    const PixelSpan span = filteredSpan(pixels, m_width, m_height);
    if (span.empty()) {
        return false;
    }
    const int x0 = span.x0, y0 = span.y0, x1 = span.x1, y1 = span.y1;
    const uint32_t colour = m_colourRuns[static_cast<size_t>(y0)].rgba;
    for (int y = y0; y < y1; ++y) {
        const ColourRun& run = m_colourRuns[static_cast<size_t>(y)];
        if (run.begin > x0 || run.end < x1 || run.rgba != colour) {
            return false;
        }
    }
    return true;
}

namespace {

// Whole texels the rectangle covers, cut to the picture.
PixelSpan coveredSpan(const Rect& pixels, int width, int height)
{
    return {std::max(0, static_cast<int>(std::floor(pixels.getMinX()))),
            std::max(0, static_cast<int>(std::floor(pixels.getMinY()))),
            std::min(width, static_cast<int>(std::ceil(pixels.getMaxX()))),
            std::min(height, static_cast<int>(std::ceil(pixels.getMaxY())))};
}

} // namespace

bool Texture2D::linesUniform(const std::vector<ColourRun>& runs, int first, int last, int from, int to)
{
    for (int line = first; line < last; ++line) {
        const Texture2D::ColourRun& run = runs[static_cast<size_t>(line)];
        if (run.begin > from || run.end < to) {
            return false;
        }
    }
    return true;
}

bool Texture2D::isRowsUniformWithin(const Rect& pixels) const
{
    const PixelSpan span = coveredSpan(pixels, m_width, m_height);
    if (m_renderTarget || span.empty() || m_colourRuns.empty()) {
        return false;
    }
    return linesUniform(m_colourRuns, span.y0, span.y1, span.x0, span.x1);
}

bool Texture2D::isColumnsUniformWithin(const Rect& pixels) const
{
    const PixelSpan span = coveredSpan(pixels, m_width, m_height);
    if (m_renderTarget || span.empty() || m_columnRuns.empty()) {
        return false;
    }
    return linesUniform(m_columnRuns, span.x0, span.x1, span.y0, span.y1);
}

bool Texture2D::isOpaqueWithin(const Rect& pixels) const
{
    if (pixels.size.width <= 0.0f || pixels.size.height <= 0.0f) {
        return false;
    }
    if (m_opaque) {
        return true;
    }
    if (m_opaqueRuns.empty()) {
        return false;
    }
    const PixelSpan span = filteredSpan(pixels, m_width, m_height);
    if (span.empty()) {
        return false;
    }
    const int x0 = span.x0, y0 = span.y0, x1 = span.x1, y1 = span.y1;
    for (int y = y0; y < y1; ++y) {
        const OpaqueRun& run = m_opaqueRuns[static_cast<size_t>(y)];
        if (run.begin > x0 || run.end < x1) {
            return false;
        }
    }
    return true;
}

void Texture2D::measureCells()
{
    // Only pictures of many cells gain: small ones are drawn whole and keep batching, and an
    // opaque one is drawn whole and unblended anyway.
    constexpr int kMinimumPixels = 256 * 256;
    m_coverage.clear();
    m_coverageColumns = 0;
    m_coverageRows = 0;
    m_opaqueCells = Rect();
    if (m_opaque || m_width * m_height < kMinimumPixels || m_width < 2 * kCoverageCell ||
        m_height < 2 * kCoverageCell) {
        return;
    }
    const int columns = (m_width + kCoverageCell - 1) / kCoverageCell;
    const int rows = (m_height + kCoverageCell - 1) / kCoverageCell;
    m_coverage.reserve(static_cast<size_t>(columns) * rows);
    m_coverageColumns = columns;
    m_coverageRows = rows;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            m_coverage.push_back(judgeCell(column, row));
        }
    }
    findOpaqueCellsRect();
}

void Texture2D::findOpaqueCellsRect()
{
    // Row by row, the height of opaque cells standing on each column; the largest rectangle under
    // that skyline, over every row.
    std::vector<int> heights(static_cast<size_t>(m_coverageColumns), 0);
    int bestArea = 0;
    for (int row = 0; row < m_coverageRows; ++row) {
        for (int column = 0; column < m_coverageColumns; ++column) {
            int& h = heights[static_cast<size_t>(column)];
            h = getCoverage(column, row) == Coverage::Opaque ? h + 1 : 0;
        }
        for (int first = 0; first < m_coverageColumns; ++first) {
            int lowest = INT32_MAX;
            for (int last = first; last < m_coverageColumns && heights[static_cast<size_t>(last)] > 0; ++last) {
                lowest = std::min(lowest, heights[static_cast<size_t>(last)]);
                const int area = lowest * (last - first + 1);
                if (area > bestArea) {
                    bestArea = area;
                    const float cell = static_cast<float>(kCoverageCell);
                    const float x = static_cast<float>(first) * cell;
                    const float y = static_cast<float>(row + 1 - lowest) * cell;
                    m_opaqueCells =
                        Rect(x, y, std::min(static_cast<float>(last + 1) * cell, static_cast<float>(m_width)) - x,
                             std::min(static_cast<float>(row + 1) * cell, static_cast<float>(m_height)) - y);
                }
            }
        }
    }
}

Texture2D::Coverage Texture2D::judgeCell(int column, int row) const
{
    // One pixel around the cell too: linear filtering at the cell's edge reads its neighbours.
    const int x0 = std::max(0, column * kCoverageCell - 1);
    const int y0 = std::max(0, row * kCoverageCell - 1);
    const int x1 = std::min(m_width, (column + 1) * kCoverageCell + 1);
    const int y1 = std::min(m_height, (row + 1) * kCoverageCell + 1);
    bool anyShown = false;
    bool allOpaque = true;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* row0 = &m_pixels[(static_cast<size_t>(y) * m_width + x0) * 4];
        for (int x = 0; x < x1 - x0; ++x) {
            const uint8_t alpha = row0[x * 4 + 3];
            anyShown = anyShown || alpha != 0;
            allOpaque = allOpaque && alpha == 255;
        }
        if (anyShown && !allOpaque) {
            return Coverage::Mixed;
        }
    }
    if (!anyShown) {
        return Coverage::Empty;
    }
    return allOpaque ? Coverage::Opaque : Coverage::Mixed;
}

void Texture2D::updatePixels(const uint8_t* rgba, int width, int height)
{
    if (rgba == nullptr || width <= 0 || height <= 0) {
        return;
    }
    setPixels(rgba, width, height);
    // The half-size copy showed the old pixels; batches still holding it keep it alive.
    m_halfSize.reset();
    m_halfSizeTried = false;
    if (m_name != 0 && hasCurrentContext()) {
        tellChanging(m_name);
        glDeleteTextures(1, &m_name);
    }
    m_name = 0;
}

bool Texture2D::upload()
{
    if (m_pixels.empty() && !m_path.empty() && !loadFile()) {
        return false;
    }
    if ((m_pixels.empty() && !m_renderTarget) || !hasCurrentContext()) {
        return false;
    }
    glGenTextures(1, &m_name);
    m_version = nextVersion();
    ScopedBinding binding(m_name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum format = m_renderTarget && m_opaque && m_pixels.empty() ? GL_RGB : GL_RGBA;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), m_width, m_height, 0, format, GL_UNSIGNED_BYTE,
                 m_pixels.empty() ? nullptr : m_pixels.data());
    // Non-power-of-two pictures need clamping and no mipmaps in GLES2.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    applyFilter();
    if (!m_path.empty() || m_renderTarget) {
        // File pictures are read again after a context loss, and a render target's kept pixels are
        // stale once its framebuffer draws again: no need to keep a copy.
        std::vector<uint8_t>().swap(m_pixels);
    }
    return true;
}

void Texture2D::applyFilter()
{
    m_version = nextVersion();
    GLint filter = m_linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

GLuint Texture2D::getName()
{
    if (m_name == 0) {
        upload();
    }
    return m_name;
}

void Texture2D::setAntiAliasTexParameters()
{
    m_linear = true;
    if (m_name != 0) {
        tellChanging(m_name);
        ScopedBinding binding(m_name);
        applyFilter();
    }
}

void Texture2D::setAliasTexParameters()
{
    m_linear = false;
    if (m_name != 0) {
        tellChanging(m_name);
        ScopedBinding binding(m_name);
        applyFilter();
    }
}

void Texture2D::addListener(TextureListener* listener)
{
    if (listener != nullptr && std::find(listeners().begin(), listeners().end(), listener) == listeners().end()) {
        listeners().push_back(listener);
    }
}

void Texture2D::removeListener(TextureListener* listener)
{
    std::erase(listeners(), listener);
}

void Texture2D::invalidate()
{
    m_name = 0;
}

void Texture2D::invalidateAll()
{
    for (Texture2D* texture : liveTextures()) {
        texture->invalidate();
    }
}

} // namespace engine
