// Draws quads with OpenGL ES 2: consecutive quads that share texture, blend function and shader go
// out in one call. Keeps a scissor stack and a render-target stack; reads pixels back.
// Batches (each with the clipping it was drawn under) are held until the target changes (or the
// frame ends), so that an opaque quad over the whole target can drop everything it hides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <GLES2/gl2.h>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureListener.h"

namespace engine {

struct QuadVertex {
    float x, y;
    float u, v;
    uint8_t r, g, b, a;
};

struct Quad {
    // Lower left, lower right, upper left, upper right.
    QuadVertex corners[4];
};

class Renderer final : private TextureListener {
public:
    static constexpr size_t kMaxQuadsPerBatch = 8192;

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Creates shaders and buffers in the current GL context. false (logged) when they fail.
    bool init();
    // The context was recreated: forgets the old GL names and builds new ones.
    bool reset();

    // Starts a frame on the base framebuffer: viewport in pixels, projection of the layout
    // rectangle `space` (points) onto it, cleared with the colour.
    void beginFrame(const Rect& viewportPixels, const Rect& space, const Color4F& clear);
    // Flushes what is pending; the counters then hold this frame's figures.
    void endFrame();

    // A textured quad (vertex colours premultiplied, positions in the current target's points).
    void drawQuad(const Quad& quad, Texture2D* texture, const BlendFunc& blend);
    // The same, for a part of the texture the caller knows to be fully opaque, or to be of one colour
    // (which samples alike with nearest lookups, however it is stretched).
    void drawQuad(const Quad& quad, Texture2D* texture, const BlendFunc& blend, bool opaquePart,
                  bool oneColour = false);
    // An untextured quad in a premultiplied colour.
    void drawColorQuad(const Quad& quad, const BlendFunc& blend);
    // Sends everything held so far to GL.
    void flush();
    // Something opaque will be drawn over the rectangle (the current target's points) later in this
    // frame, under the same clipping: held quads wholly inside it are dropped, and opaque quads that put
    // one texel on one pixel are cut down to the parts around it.
    void coverAhead(const Rect& rect);
    // Everything held so far is a backdrop (a screen under a dialog, before or after its dimming; on
    // the base target, unclipped, over an opaque quad that fills it): when it is held exactly as in the
    // last frame, the pixels it gave are kept and shown again as one opaque picture instead of being
    // drawn anew. Each stage keeps its own.
    enum class Backdrop { Below, Dimmed };
    void keepBackdrop(Backdrop stage);
    // The size of one pixel of the current target in its points.
    Size getPointsPerPixel() const;

    // Clipping to a rectangle in the current target's points, intersected with the enclosing one.
    void pushScissor(const Rect& rect);
    void popScissor();
    // Drawing into a framebuffer with its own viewport (pixels) and projected space (points).
    void pushRenderTarget(GLuint framebuffer, const Rect& viewportPixels, const Rect& space);
    // Gives the rectangle (framebuffer pixels) that holds everything drawn while the target was
    // pushed; empty when nothing was.
    Rect popRenderTarget();

    // The pixels of the bound framebuffer's rectangle (x, y from the lower left, in pixels) as
    // RGBA rows, top row first.
    std::vector<uint8_t> readPixels(int x, int y, int width, int height);
    // One pixel at a layout point of the current target.
    Color4B readPixelAt(const Vec2& point);

    // Changes each time the GL objects are built anew (a new context): GL names made under an
    // older generation are gone.
    static unsigned int getContextGeneration();

    // The last frame's figures: draw calls, quads, and of those the quads drawn without blending and
    // the ones that put one texel on one pixel (sampled with nearest lookups).
    unsigned int getDrawCalls() const { return m_last.drawCalls; }
    unsigned int getQuadCount() const { return m_last.quads; }
    unsigned int getUnblendedQuadCount() const { return m_last.unblendedQuads; }
    unsigned int getTexelExactQuadCount() const { return m_last.texelExactQuads; }
    // The last frame's pixels sent to be drawn with and without blending (each quad's area in its
    // target's pixels).
    double getBlendedPixels() const { return m_last.blendedPixels; }
    double getUnblendedPixels() const { return m_last.unblendedPixels; }
    // Since beginFrame.
    unsigned int getPendingDrawCalls() const { return m_frame.drawCalls; }
    // The calling thread's CPU time (ms) inside the GL calls that clear and submit batches, since the
    // renderer was made: lets a benchmark tell the engine's own work from the driver's.
    double getSubmitMillis() const { return m_submitMillis; }

    // GL state shared with other drawing code (render textures): call before drawing behind the
    // renderer's back, so that it binds again what it needs.
    void invalidateState();

private:
    enum class Program { None, Textured, Plain, Color };
    // Quads in a row that share program, texture, blend and sampling; their vertices are the
    // held quads [first, first + count).
    struct Batch {
        Program program = Program::None;
        GLuint texture = 0;
        RefPtr<Texture2D> keep; // the texture stays alive until the batch is sent
        BlendFunc blend;
        bool texelExact = false; // every quad puts one texel on one pixel, centre on centre
        bool clipped = false;    // to `clip` (pixels)
        Rect clip;
        size_t first = 0;
        size_t count = 0;
    };
    struct Figures {
        unsigned int drawCalls = 0;
        unsigned int quads = 0;
        unsigned int unblendedQuads = 0;
        unsigned int texelExactQuads = 0;
        double blendedPixels = 0.0;
        double unblendedPixels = 0.0;
    };
    struct Target {
        GLuint framebuffer = 0;
        Rect viewport;
        Rect space;
        Rect drawn; // pixels, of everything drawn into a pushed target
        bool pushed = false;
    };

    // A texture's GL object is about to be replaced or refiltered: batches held with it go out
    // first, as they were drawn.
    void textureChanging(GLuint name) override;
    bool buildGL();
    // Deletes whatever GL objects were made (an unfinished build included).
    void releaseGL();
    void bindProgram(Program program);
    void bindBlend(const BlendFunc& blend);
    void bindTexture(GLuint name);
    void applyTarget(const Target& target);
    bool isClipped() const;
    // Sets GL's clipping to the top of the scissor stack, or to the given state.
    void applyScissor();
    void applyClip(bool clipped, const Rect& pixels);
    Rect toPixels(const Rect& rect) const;
    void noteDrawn(const Quad& quad);
    void addQuad(const Quad& given, Program program, Texture2D* texture, const BlendFunc& blend,
                 bool oneColour = false);
    void closeBatch();
    // Appends a batch of held quads, split where it would pass the most one call can take.
    void holdBatch(Batch batch, std::vector<Batch>& into) const;
    void submitHeld();
    void submitBatch(const Batch& batch);
    bool hidesEverything(const Quad& quad, const BlendFunc& blend) const;
    // What a backdrop held (to tell the next frame's from it) and its pixels once kept.
    struct HeldBatch {
        Program program = Program::None;
        const Texture2D* texture = nullptr; // kept alive by KeptBackdrop::keep
        BlendFunc blend;
        bool texelExact = false;
        bool clipped = false;
        Rect clip;
        size_t count = 0;
        unsigned int copies = 0; // of a kept backdrop's picture it shows
    };
    struct KeptBackdrop {
        std::vector<HeldBatch> batches;
        std::vector<RefPtr<Texture2D>> keep;
        std::vector<Quad> quads;
        Rect viewport;
        unsigned int targetDraws = 0;
        RefPtr<Texture2D> picture;
        bool ready = false;      // picture holds the pixels of what batches and quads describe
        unsigned int copies = 0; // made into picture so far
        unsigned int shown = 0;  // frame number
        void forget();
    };
    bool heldMatches(const KeptBackdrop& kept) const;
    // Copies the target's pixels into the kept picture; false when GL could not.
    bool copyTarget(KeptBackdrop& kept);
    void showKept(const KeptBackdrop& kept);
    // How often the kept backdrop whose picture this is was copied; 0 for any other texture.
    unsigned int copiesOf(const Texture2D* texture) const;
    bool isTexelExact(const Quad& quad, const Texture2D* texture) const;
    // true with the quad moved onto whole pixels (by under half a pixel) when that is all that keeps an
    // opaque backdrop from isTexelExact.
    bool snapsToPixels(const Quad& quad, const Texture2D* texture, const BlendFunc& blend, Quad& snapped) const;
    double pixelArea(const Quad& quad) const;

    GLuint m_textured = 0;
    GLuint m_plain = 0;
    GLuint m_color = 0;
    GLint m_texturedProjection = -1;
    GLint m_plainProjection = -1;
    GLint m_colorProjection = -1;
    GLuint m_vertexBuffer = 0;
    GLuint m_indexBuffer = 0;
    bool m_ready = false;

    // The batch quads are being added to (count 0: none); its quads are already held.
    Batch m_open;
    std::vector<Batch> m_held;
    std::vector<Quad> m_heldQuads; // reused from frame to frame
    bool m_heldIsAll = false;      // nothing below the held quads shows: an opaque quad hid all before them
    unsigned int m_frameNumber = 0;
    unsigned int m_targetDraws = 0; // render targets pushed so far

    KeptBackdrop m_kept[2]; // below the dim and with it
    // What coverAhead keeps, swapped with the held lists; reused as well.
    std::vector<Batch> m_scratchBatches;
    std::vector<Quad> m_scratchQuads;

    Program m_boundProgram = Program::None;
    GLuint m_boundTexture = 0;
    BlendFunc m_boundBlend;
    bool m_blendKnown = false;
    unsigned int m_projectionGeneration = 1;
    unsigned int m_texturedProjectionSeen = 0;
    unsigned int m_plainProjectionSeen = 0;
    unsigned int m_colorProjectionSeen = 0;

    std::vector<Target> m_targets;
    std::vector<Rect> m_scissors; // in pixels
    bool m_clipKnown = false;     // GL's clipping is as below
    bool m_clipOn = false;
    Rect m_clipApplied;
    std::vector<size_t> m_scissorDepths; // scissor count when each pushed target began
    GLuint m_baseFramebuffer = 0;

    Figures m_frame;
    Figures m_last;
    double m_submitMillis = 0.0;
};

} // namespace engine
