/*
 * Makes pictures from SVG text, a placeholder pattern or an image file, and encodes them as PNG or
 * JPEG. Each source ends in a cairo surface owned by a Picture, and copies of a Picture share that
 * surface. write chooses the encoder by extension. cairo stores colours multiplied by alpha, so
 * pngBytes divides the alpha out again, while writeJpeg first paints the picture over white. Code
 * that touches pixels directly steps by cairo's stride, which may be larger than the row's own
 * bytes, and must keep cairo informed by flushing or marking the surface dirty.
 */
#include "Picture.h"

#include <librsvg/rsvg.h>

#include <cmath>
#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#include <vector>

namespace assetbuild {

namespace {

cairo_surface_t* newSurface(int width, int height)
{
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
}

// One line of cairo text, centred at (x, y), shrunk to fit maxWidth.
void centredText(cairo_t* cr, const std::string& text, double x, double y, double size, double maxWidth)
{
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // Text width grows roughly in line with font size: 400 wide at size 20 with 200 allowed gives
    // size 10. The extents are measured again because the centring below needs those of the new
    // size.
    if (extents.x_advance > maxWidth && extents.x_advance > 0) {
        cairo_set_font_size(cr, size * maxWidth / extents.x_advance);
        cairo_text_extents(cr, text.c_str(), &extents);
    }
    // Converts a centre into the baseline start cairo expects. y_bearing is the top of the ink
    // relative to the baseline, negative above it: with bearing -10 and height 12 the baseline
    // lies 4 below y.
    cairo_move_to(cr, x - extents.x_advance / 2, y - (extents.y_bearing + extents.height / 2));
    cairo_show_text(cr, text.c_str());
}

} // namespace

int Picture::width() const
{
    return surface_ ? cairo_image_surface_get_width(surface_.get()) : 0;
}
int Picture::height() const
{
    return surface_ ? cairo_image_surface_get_height(surface_.get()) : 0;
}

Picture Picture::fromSvg(const std::string& svg, const std::string& name)
{
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    if (!handle) {
        // The text is copied into the message before the GError that owns it is freed.
        std::string message = name + ": not a drawing: " + (error ? error->message : "unknown error");
        if (error)
            g_error_free(error);
        throw BuildError(message);
    }
    double w = 0, h = 0;
    // The size comes from the drawing alone, so one that cannot be resolved to pixels, or is under
    // one pixel, is refused.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) || w < 1 || h < 1) {
        g_object_unref(handle);
        throw BuildError(name + ": the root <svg> needs width and height in px");
    }
    const int width = static_cast<int>(std::lround(w));
    const int height = static_cast<int>(std::lround(h));
    // The Picture owns the surface from here on, so the throw below releases it too.
    Picture picture(newSurface(width, height));
    cairo_t* cr = cairo_create(picture.surface());
    // Uses the rounded size, so a drawing 63.6 wide is fitted to all 64 columns.
    const RsvgRectangle viewport{0, 0, double(width), double(height)};
    const bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    cairo_destroy(cr);
    // The handle is released before the result is looked at, which covers both outcomes.
    g_object_unref(handle);
    if (!ok) {
        std::string message = name + ": cannot render: " + (error ? error->message : "unknown error");
        if (error)
            g_error_free(error);
        throw BuildError(message);
    }
    cairo_surface_flush(picture.surface());
    return picture;
}

Picture Picture::placeholder(const std::string& path, PictureSize size)
{
    Picture picture(newSurface(size.width, size.height));
    cairo_t* cr = cairo_create(picture.surface());
    // Eight checks along the shorter side, but none under 8 px: 256 x 128 gives 16, 32 x 32 gives
    // 8 and so only four.
    const int cell = std::max(8, std::min(size.width, size.height) / 8);
    // Runs while a cell starts inside the picture; the last row and column may stick out and are
    // clipped.
    for (int y = 0; y * cell < size.height; ++y) {
        for (int x = 0; x * cell < size.width; ++x) {
            if ((x + y) % 2)
                cairo_set_source_rgb(cr, 0, 0, 0);
            else
                cairo_set_source_rgb(cr, 1, 0, 1);
            cairo_rectangle(cr, x * cell, y * cell, cell, cell);
            cairo_fill(cr);
        }
    }
    // A picture 200 high gets a band of 36 with text of size 21.6; the minimum of 14 applies to
    // low pictures, where 18 percent would be too thin for text.
    const double band = std::max(14.0, size.height * 0.18);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, 0, (size.height - band) / 2, size.width, band);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    centredText(cr, path, size.width / 2.0, size.height / 2.0, band * 0.6, size.width * 0.94);
    cairo_destroy(cr);
    cairo_surface_flush(picture.surface());
    return picture;
}

Picture Picture::load(const fs::path& file)
{
    if (file.extension() == ".png") {
        // cairo returns a surface object even on failure, with the fault in its status, so the
        // failed one has to be destroyed as well.
        cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            return {};
        }
        return Picture(surface);
    }
    FILE* in = std::fopen(file.c_str(), "rb");
    if (!in)
        return {};
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, in);
    jpeg_read_header(&info, TRUE);
    // Asks for three bytes per pixel for greyscale files too; the row buffer and the loop below
    // count on it.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // The output size is set by jpeg_start_decompress, so the surface cannot be made earlier.
    Picture picture(newSurface(info.output_width, info.output_height));
    unsigned char* pixels = cairo_image_surface_get_data(picture.surface());
    const int stride = cairo_image_surface_get_stride(picture.surface());
    std::vector<unsigned char> row(info.output_width * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        const int y = info.output_scanline;
        jpeg_read_scanlines(&info, rows, 1);
        auto* out = reinterpret_cast<uint32_t*>(pixels + y * stride);
        // Packs a pixel into cairo's 32-bit word with alpha at 255, where multiplied and plain
        // colours are the same.
        for (unsigned x = 0; x < info.output_width; ++x)
            out[x] = 0xff000000u | (row[3 * x] << 16) | (row[3 * x + 1] << 8) | row[3 * x + 2];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(in);
    // Tells cairo that the pixels were changed without its drawing calls.
    cairo_surface_mark_dirty(picture.surface());
    return picture;
}

void Picture::write(const fs::path& path) const
{
    // Comes before the branch because writeJpeg opens its file directly and needs the folder to
    // exist.
    fs::create_directories(path.parent_path());
    if (path.extension() == ".jpg") {
        writeJpeg(path);
        return;
    }
    writeFileAtomic(path, pngBytes());
}

std::string Picture::pngBytes() const
{
    // Always RGBA (cairo's own writer drops the alpha channel of an opaque picture).
    const int w = width(), h = height();
    cairo_surface_flush(surface_.get());
    const unsigned char* pixels = cairo_image_surface_get_data(surface_.get());
    const int stride = cairo_image_surface_get_stride(surface_.get());
    std::vector<unsigned char> rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(pixels + y * stride);
        unsigned char* out = rgba.data() + size_t(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            const uint32_t p = in[x];
            const unsigned a = p >> 24;
            // Undoes the multiplication, rounded to nearest: colour 64 at alpha 128 gives (64 *
            // 255 + 64) / 128 = 128. At alpha 0 the colour is lost, and zero also avoids dividing
            // by it. A colour never exceeds its alpha in this form, so the result fits a byte.
            auto straight = [a](unsigned c) { return a ? (c * 255 + a / 2) / a : 0u; };
            out[4 * x] = static_cast<unsigned char>(straight((p >> 16) & 0xff));
            out[4 * x + 1] = static_cast<unsigned char>(straight((p >> 8) & 0xff));
            out[4 * x + 2] = static_cast<unsigned char>(straight(p & 0xff));
            out[4 * x + 3] = static_cast<unsigned char>(a);
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer the call only works out the size; the second call does the writing.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr))
        throw BuildError(std::string("cannot encode a PNG: ") + image.message);
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr))
        throw BuildError(std::string("cannot encode a PNG: ") + image.message);
    bytes.resize(size);
    return bytes;
}

void Picture::writeJpeg(const fs::path& path) const
{
    // Flatten onto white: cairo keeps premultiplied alpha, a JPEG has none.
    const int w = width(), h = height();
    // RGB24 still takes 32 bits per pixel with the top byte unused, which is why the loop below
    // reads whole words.
    cairo_surface_t* flat = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(flat);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, surface_.get(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(flat);

    // The JPEG goes to the temporary name and reaches `path` only through commitPart at the end.
    const fs::path part = partPath(path);
    FILE* out = std::fopen(part.c_str(), "wb");
    if (!out) {
        cairo_surface_destroy(flat);
        throw BuildError("cannot write " + path.string());
    }
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = w;
    info.image_height = h;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so the input fields are set first; quality comes
    // after, or the defaults would replace it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, kJpegQuality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const unsigned char* pixels = cairo_image_surface_get_data(flat);
    const int stride = cairo_image_surface_get_stride(flat);
    std::vector<unsigned char> row(w * 3);
    while (info.next_scanline < info.image_height) {
        const auto* in = reinterpret_cast<const uint32_t*>(pixels + info.next_scanline * stride);
        for (int x = 0; x < w; ++x) {
            row[3 * x] = (in[x] >> 16) & 0xff;
            row[3 * x + 1] = (in[x] >> 8) & 0xff;
            row[3 * x + 2] = in[x] & 0xff;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Closed before the rename, so buffered bytes are in the file by then.
    std::fclose(out);
    cairo_surface_destroy(flat);
    commitPart(part, path);
}

} // namespace assetbuild
