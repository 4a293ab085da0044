// Draws quads with OpenGL ES 2: consecutive quads that share texture, blend function and shader go
// out in one call. Keeps a scissor stack and a render-target stack; reads pixels back.
// Batches are held until the target changes (or the frame ends), so that an opaque quad over the
// whole target can drop everything it hides, and so that a frame can be drawn only where it differs
// from the last one when the host keeps that on the surface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <GLES2/gl2.h>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/FrameDamage.h"
#include "engine/render/FrameReuse.h"
#include "engine/render/Quad.h"
#include "engine/render/SamplingReport.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureListener.h"

namespace engine {

// What a caller knows of the texels a quad reads, sampled from texel centres inward: all of one
// colour, or each row (column) of one colour, so that filtering along that side gives what nearest
// lookups give, however far the quad is stretched.
enum class Uniform : uint8_t { No, Everywhere, AlongX, AlongY };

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

    // How frames on the base framebuffer may build on the last one (None until told).
    void setFrameReuse(FrameReuse reuse);
    // The surface's pixels were lost or drawn over: the next frame is drawn whole.
    void redrawWhole();
    // Whether the last frame put anything on the base framebuffer: false when it matched the one
    // before quad for quad, so that there is nothing new to show.
    bool lastFrameDrew() const { return m_last.drew; }
    // The base framebuffer's pixels the last frame drew: empty when it drew nothing.
    FrameDamage::Box lastFrameRedrawn() const { return m_last.redrawn; }

    // A textured quad (vertex colours premultiplied, positions in the current target's points).
    void drawQuad(const Quad& quad, Texture2D* texture, const BlendFunc& blend);
    // The same, for a part of the texture the caller knows to be fully opaque, or to be uniform.
    void drawQuad(const Quad& quad, Texture2D* texture, const BlendFunc& blend, bool opaquePart,
                  Uniform uniform = Uniform::No);
    // A node drawn one texel a pixel (upright, its scale into the current target's pixels exactly
    // one) is placed on whole pixels, so that it samples on the exact path: the transform moved by
    // under half a pixel. Any other transform comes back as it is.
    AffineTransform onWholePixels(const AffineTransform& nodeToWorld) const;
    // An untextured quad in a premultiplied colour.
    void drawColorQuad(const Quad& quad, const BlendFunc& blend);
    // Sends everything held so far to GL.
    void flush();
    // Something opaque will be drawn over the rectangle (the current target's points) later in this
    // frame, under the same clipping: held quads wholly inside it are dropped, and opaque quads that put
    // one texel on one pixel are cut down to the parts around it.
    void coverAhead(const Rect& rect);
    // A black layer, neither clear nor opaque, over the whole target, blended premultiplied: when all
    // the target shows is still held and each pixel of it comes from one opaque quad (a kept
    // backdrop, say), those quads' colours are scaled instead (what the layer would leave of them),
    // so no layer is blended over every pixel; a patch over a kept backdrop gets the layer clipped
    // to it. false when that cannot stand in for the layer (pixels already sent, the clear or a
    // blended quad showing, clipping); the caller then draws the layer.
    bool darkenHeld(const Quad& layer, const BlendFunc& blend);
    // Everything held so far is a backdrop (a screen under a dialog, before or after its dimming; on
    // the base target, unclipped, over an opaque quad that fills it): once it stands still, or moves
    // only in a part small enough to pay, its pixels are kept and shown again as one opaque picture
    // instead of being drawn anew, with what moved since drawn over them inside the box it moved
    // in. Each stage keeps its own.
    enum class Backdrop { Below, Dimmed };
    // blackDim: a black dim over the whole target comes next, which darkenHeld can take on over kept
    // pixels, so that keeping them saves that layer too.
    void keepBackdrop(Backdrop stage, bool blackDim = false);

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
    // The last frame's pixels given to be sampled with linear filtering (texel-exact quads, one
    // colour quads and untextured ones are not).
    double getFilteredPixels() const { return m_last.filteredPixels; }
    // Tallies filtered pixels per texture and logs pictures drawn at under half their size (for
    // benchmarks and debugging; off by default).
    void setSamplingReport(bool on);
    // What was tallied since the last call; empty while the report is off.
    std::vector<SamplingReport::Row> takeSamplingReport();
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
        // The program, the texture's version, the blend, whether every quad puts one texel on one
        // pixel (centre on centre), and the clipping.
        FrameDamage::Look look;
        GLuint texture = 0;
        RefPtr<Texture2D> keep; // the texture stays alive until the batch is sent
        size_t first = 0;
        size_t count = 0;
        bool patch = false; // drawn over a kept backdrop's pixels, inside the box of what moved
        Program program() const { return static_cast<Program>(look.program); }
    };
    struct Figures {
        unsigned int drawCalls = 0;
        unsigned int quads = 0;
        unsigned int unblendedQuads = 0;
        unsigned int texelExactQuads = 0;
        double blendedPixels = 0.0;
        double unblendedPixels = 0.0;
        double filteredPixels = 0.0;
        bool drew = false;
        FrameDamage::Box redrawn;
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
    // The clipping in force for the current target, as a box of its pixels.
    bool currentClip(FrameDamage::Box& box) const;
    // Scissors GL to the box (or not at all), when it is not already.
    void bindScissor(bool on, const FrameDamage::Box& box);
    // What the base framebuffer's held frame needs before its batches: the clear, then drawing
    // limited to the damaged box (or everywhere).
    void startBaseDrawing(bool limited, const FrameDamage::Box& box);
    bool onBase() const { return m_targets.size() == 1; }
    Rect toPixels(const Rect& rect) const;
    void noteDrawn(const Quad& quad);
    void addQuad(const Quad& quad, Program program, Texture2D* texture, const BlendFunc& blend,
                 Uniform uniform = Uniform::No);
    void closeBatch();
    // Appends a batch of held quads, split where it would pass the most one call can take.
    void holdBatch(Batch batch, std::vector<Batch>& into) const;
    // Tells the frame's record the held quads not told yet, as they will be drawn.
    void recordHeld();
    void submitHeld();
    void submitBatch(const Batch& batch);
    void endDeferredFrame(const FrameDamage::Result& result);
    // GL clips to the current target's clipping again.
    void syncClip();
    bool hidesEverything(const Quad& quad, const BlendFunc& blend) const;
    // Upright and taking every pixel's centre of the target.
    bool coversTarget(const Quad& quad) const;
    bool isClipped() const;
    // Wholly off the current target, or outside its clipping.
    bool missesEverything(const Quad& quad) const;
    // What a backdrop held (as the last frame of its own record, to tell the next frame's from it)
    // and its pixels once kept.
    struct KeptBackdrop {
        FrameDamage copied;   // its last frame is the one the picture was copied from
        FrameDamage previous; // its last frame is the frame before
        RefPtr<Texture2D> picture;
        bool ready = false; // picture holds the pixels of copied's last frame
        uint64_t shown = 0; // frame number
        void forget();
    };
    // What drawing the held quads' parts inside the box costs (pixels, blended ones weighing more).
    double heldCost(const FrameDamage::Box& within) const;
    // What keepBackdrop does, for one stage or for all the frame holds at its end.
    void keepHeld(KeptBackdrop& kept, bool blackDim, bool wholeFrame);
    // Sends what is held and keeps its pixels; shown, they then stand in for it.
    void takeCopy(KeptBackdrop& kept, bool show);
    // Shows the kept pixels, and over them, inside the box, what is held now.
    void showPatched(const KeptBackdrop& kept, const FrameDamage::Box& box);
    // Copies the target's pixels into the kept picture; false when GL could not.
    bool copyTarget(KeptBackdrop& kept);
    void showKept(const KeptBackdrop& kept);
    // One texel on one pixel, centre on centre, along each side the texels are not uniform along.
    bool isTexelExact(const Quad& quad, const Texture2D* texture, Uniform uniform) const;
    // For an upright quad one texel a pixel (along the sides not set free), how far the picture's
    // texel grid is from whole pixels; else -1.
    float pixelOffset(const Quad& quad, const Texture2D& texture, bool freeX = false, bool freeY = false) const;
    double pixelArea(const Quad& quad) const;
    // The pixels of an upright quad inside the scissor box; any other's whole area.
    double clippedArea(const Quad& quad, const FrameDamage::Box& scissor) const;
    // Along one side at least, under half a pixel a texel.
    bool drawnUnderHalf(const Quad& quad, const Texture2D& texture) const;
    // A side of a quad, squared: its length in the target's pixels and in the picture's texels.
    struct Side {
        float pixels2 = 0.0f;
        float texels2 = 0.0f;
    };
    struct Sides {
        Side first;  // lower left to lower right
        Side second; // lower left to upper left
    };
    Sides sidesOf(const Quad& quad, const Texture2D& texture) const;
    // Pixels a texel along the quad's more shrunk side; 0 for a quad of no area.
    float drawnScale(const Quad& quad, const Texture2D& texture) const;
    // The texture to sample: for a quad drawn at under half the picture's size while the picture
    // stays that small, its half-size copy (again for each further halving), so that filtering
    // skips no texels.
    Texture2D* textureAtScale(Texture2D* texture, float scale) const;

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
    size_t m_recordedBatches = 0;  // of m_held, told to the frame's record already
    bool m_heldIsAll = false;      // nothing below the held quads shows: an opaque quad hid all before them

    bool m_copyFails = false; // a copy of the target failed: none is tried again in this context
    KeptBackdrop m_kept[3];   // below a dim, with it, and the whole frame where no frame is kept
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

    bool m_boundScissorOn = false;
    bool m_scissorKnown = false;
    FrameDamage::Box m_boundScissor;

    FrameReuse m_reuse = FrameReuse::None;
    FrameDamage m_damage;
    // A frame on the base framebuffer is held whole until it ends, so that it can be compared with
    // the last; until something forces it out (another target, a texture changing).
    bool m_deferring = false;
    bool m_clearPending = false;
    Color4F m_clear;
    bool m_limited = false; // drawing on the base framebuffer goes only inside m_limit
    FrameDamage::Box m_limit;

    std::vector<Target> m_targets;
    std::vector<Rect> m_scissors;        // in pixels
    std::vector<size_t> m_scissorDepths; // scissor count when each pushed target began
    GLuint m_baseFramebuffer = 0;

    Figures m_frame;
    Figures m_last;
    double m_submitMillis = 0.0;
    std::unique_ptr<SamplingReport> m_sampling; // while the report is on
    uint64_t m_frameNumber = 0;
};

} // namespace engine
