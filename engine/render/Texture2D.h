// A GL texture made from a picture file (decoded with SDL2_image) or from raw RGBA pixels.
// Alpha is premultiplied on upload; the upload waits for a GL context and is redone after a loss.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <GLES2/gl2.h>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

namespace engine {

class TextureListener;

class Texture2D : public Ref {
public:
    // Decodes the file (asset paths are resolved); nullptr when it cannot be read.
    static Texture2D* createWithFile(const std::string& path);
    // Straight (not premultiplied) RGBA rows, top row first.
    static Texture2D* createWithPixels(const uint8_t* rgba, int width, int height);
    // A picture file's bytes held in memory (PNG, JPEG...); the name is only for the log.
    static Texture2D* createWithImageData(const std::vector<uint8_t>& encoded, const std::string& name);
    // Storage for a framebuffer to draw into: no pixels of its own, allocated at the first upload.
    // An opaque one has no alpha channel (a copy of a screen, which may have none to copy from).
    static Texture2D* createRenderTarget(int width, int height, bool opaque = false);
    ~Texture2D() override;

    int getPixelsWide() const { return m_width; }
    int getPixelsHigh() const { return m_height; }
    // In points: one point per pixel.
    Size getContentSize() const { return Size(static_cast<float>(m_width), static_cast<float>(m_height)); }
    const std::string& getPath() const { return m_path; }

    // Linear filtering (the default) or nearest.
    void setAntiAliasTexParameters();
    void setAliasTexParameters();
    bool isAntiAliased() const { return m_linear; }

    // The GL name, uploading first if needed; 0 when there is no GL context or the upload failed.
    GLuint getName();
    // Forgets the GL name (the context is gone); the next getName uploads again.
    void invalidate();
    // Every live texture, for a reload after the GL context was recreated.
    static void invalidateAll();
    // Listeners are told before any texture's GL object is replaced or refiltered; not owned,
    // each removes itself before it goes away.
    static void addListener(TextureListener* listener);
    static void removeListener(TextureListener* listener);
    // Replaces the pixels (straight RGBA, top row first) and uploads them at the next draw.
    void updatePixels(const uint8_t* rgba, int width, int height);

    // Every pixel fully opaque: drawn with the normal blend it simply replaces what is below.
    bool isOpaque() const { return m_opaque; }
    // Every pixel of the rectangle (pixels, top row first) and of the pixel around it opaque.
    // Always false for render targets.
    bool isOpaqueWithin(const Rect& pixels) const;
    // Every pixel of the rectangle (pixels, top row first) and of the pixel around it the same:
    // filtered or not, it samples as that one colour. Always false for render targets.
    bool isOneColourWithin(const Rect& pixels) const;
    // Every row (column) of the rectangle (pixels, top row first) of one colour across it, each
    // its own: stretched along that side and sampled from texel centres inward, it samples alike
    // with nearest lookups. Always false for render targets.
    bool isRowsUniformWithin(const Rect& pixels) const;
    bool isColumnsUniformWithin(const Rect& pixels) const;
    // The smallest rectangle (pixels, top row first) outside which every pixel is fully
    // transparent; empty when the whole picture is. A render target's is its whole size.
    const Rect& getContentRect() const { return m_contentRect; }

    // Large pictures are judged in square cells of this many pixels: each cell is empty, opaque or
    // mixed, counting the pixel around it that filtering reaches. None for small or opaque
    // pictures and render targets.
    static constexpr int kCoverageCell = 32;
    enum class Coverage : uint8_t { Empty, Opaque, Mixed };
    bool hasCoverage() const { return m_coverageColumns > 0; }
    int getCoverageColumns() const { return m_coverageColumns; }
    int getCoverageRows() const { return m_coverageRows; }
    // Row by row, the top row of cells first.
    Coverage getCoverage(int column, int row) const
    {
        return m_coverage[static_cast<size_t>(row) * m_coverageColumns + column];
    }

    // The largest rectangle (pixels, top row first) made of opaque cells; empty without cells.
    const Rect& getOpaqueCellsRect() const { return m_opaqueCells; }

    // A copy at half the size, each texel the average of four (of its premultiplied colours), made
    // at the first call and kept: drawn at under half its size, a picture sampled from it skips no
    // texels. nullptr for render targets, pictures under 2 pixels a side, or unreadable pixels.
    Texture2D* getHalfSize();
    // Told of each frame that draws the picture at under half its size: true once it stays so, at
    // the same scale on two frames in a row, or once its copy is made. A pop-in passes through
    // small scales for a few frames only, and making a copy then (the file read again) would
    // cost those frames more than their filtering.
    bool staysSmall(uint64_t frame, float scale);

    // Unique to this texture for the life of the process (GL names and addresses are reused).
    uint64_t getSerial() const { return m_serial; }
    // Changes whenever what the texture shows may have changed (new pixels, a new GL object, another
    // filter, drawn into); never the same for two textures: equal versions sample alike.
    uint64_t getVersion() const { return m_version; }

    bool isRenderTarget() const { return m_renderTarget; }
    // Render targets only: what was drawn into them since their last clear (pixels, rows as GL
    // keeps them) becomes their content rectangle, so showing them leaves out what is still clear.
    void markCleared(bool transparent);
    void markDrawn(const Rect& pixels);
    // Render targets only: premultiplied rows in GL order (bottom row first) to upload after a
    // context loss instead of empty storage. Dropped once uploaded.
    void keepTargetPixels(std::vector<uint8_t> rows);
    bool hasKeptPixels() const { return m_renderTarget && !m_pixels.empty(); }
    void dropKeptPixels();

    Texture2D();
    bool init() { return true; }

private:
    bool loadFile();
    bool decode(const std::vector<uint8_t>& bytes, const std::string& name);
    // This texture's premultiplied pixels, read again from its file when they were dropped.
    bool readPremultiplied(std::vector<uint8_t>& pixels) const;
    void setPixels(const uint8_t* rgba, int width, int height);
    // Takes the straight RGBA rows over (no copy) and premultiplies them in place.
    void adoptPixels(std::vector<uint8_t> rgba, int width, int height);
    void adoptPremultiplied(std::vector<uint8_t> pixels, int width, int height);
    void measureCoverage();
    void measureCells();
    Coverage judgeCell(int column, int row) const;
    void findOpaqueCellsRect();
    bool upload();
    void applyFilter();

    std::string m_path;            // empty for textures made from pixels
    std::vector<uint8_t> m_pixels; // premultiplied; kept for pixel textures, dropped after upload for files
    int m_width = 0;
    int m_height = 0;
    GLuint m_name = 0;
    struct OpaqueRun {
        int begin = 0;
        int end = 0; // past the last pixel
    };
    std::vector<OpaqueRun> m_opaqueRuns; // each row's longest run of opaque pixels
    struct ColourRun {
        int begin = 0;
        int end = 0; // past the last pixel
        uint32_t rgba = 0;
    };
    // Each line [first, last) has its longest run of one colour over [from, to).
    static bool linesUniform(const std::vector<ColourRun>& runs, int first, int last, int from, int to);
    std::vector<ColourRun> m_colourRuns; // each row's longest run of one colour
    std::vector<ColourRun> m_columnRuns; // each column's, from the top
    Rect m_contentRect;
    std::vector<Coverage> m_coverage;
    Rect m_opaqueCells;
    int m_coverageColumns = 0;
    int m_coverageRows = 0;
    bool m_opaque = false;
    bool m_linear = true;
    bool m_renderTarget = false;
    bool m_halfSizeTried = false;
    uint64_t m_smallFrame = 0; // the last frame that drew the picture small, and at what scale
    float m_smallScale = 0.0f;
    RefPtr<Texture2D> m_halfSize;
    uint64_t m_serial = 0;
    uint64_t m_version = 0;
};

} // namespace engine
