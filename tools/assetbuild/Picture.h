// Pictures of the pack: an SVG drawing rasterised with librsvg into a cairo surface, written as
// PNG (RGBA) or baseline JPEG; the loud placeholder for a picture not drawn yet; loading for review.
#pragma once

#include "Files.h"
#include "SizeGuide.h"

#include <cairo.h>

#include <memory>
#include <string>

namespace assetbuild {

class Picture {
public:
    Picture() = default;
    explicit Picture(cairo_surface_t* surface) : surface_(surface, cairo_surface_destroy) {}

    // Rasterises SVG text at the size its root element declares; throws BuildError.
    static Picture fromSvg(const std::string& svg, const std::string& name);
    // Magenta and black checks with the path written across, at the given size.
    static Picture placeholder(const std::string& path, PictureSize size);
    // Reads a built .png or .jpg back (for the contact sheet); an empty picture when it cannot.
    static Picture load(const fs::path& file);

    bool empty() const { return !surface_; }
    int width() const;
    int height() const;
    cairo_surface_t* surface() const { return surface_.get(); }

    // Writes by the extension of the path: .jpg as JPEG quality 90 on white, else PNG with alpha.
    void write(const fs::path& path) const;
    // PNG bytes in memory (for textures embedded in particle files).
    std::string pngBytes() const;

    static constexpr int kJpegQuality = 90;

private:
    void writeJpeg(const fs::path& path) const;

    std::shared_ptr<cairo_surface_t> surface_;
};

} // namespace assetbuild
