// An off-screen picture: a framebuffer (RGBA8, no depth or stencil) that nodes are drawn into
// between begin and end, shown like a sprite the right way up, and readable as an image or a file.
#pragma once

#include <string>

#include <GLES2/gl2.h>

#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {

class RenderTexture : public Node {
public:
    RenderTexture() = default;
    // width x height points, fully transparent, with as many pixels per point as the screen has
    // now (so it is as sharp as the screen). nullptr (logged) without a GL context or when the
    // framebuffer cannot be made.
    static RenderTexture* create(int width, int height);
    bool init(int width, int height);
    ~RenderTexture() override;

    // Drawing passes. Everything drawn in between lands in the texture, in its own points with
    // the lower-left corner as the origin.
    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void end();
    bool isDrawing() const { return m_drawing; }
    // Fills the whole texture with the colour (straight alpha); inside or outside a pass.
    void clear(float r, float g, float b, float a);
    // Draws the node and its children with their own transforms, opacity and blend functions.
    // Outside a pass it makes a pass of its own.
    void drawNode(Node* node);

    Sprite* getSprite() const { return m_sprite.get(); }
    Texture2D* getTexture() const { return m_texture.get(); }
    int getPixelsWide() const { return m_width; }
    int getPixelsHigh() const { return m_height; }
    float getPixelsPerPoint() const { return m_scale; }

    // Smooth (linear) or sharp (nearest, the default) sampling when the texture is shown.
    void setAntiAliasTexParameters();
    void setAliasTexParameters();

    // The pixels (all of them, see getPixelsWide), the right way up, straight RGBA; autoreleased
    // like everything made by create (retain it to keep it). nullptr (logged) when unreadable.
    Image* makeImage();
    // JPEG (or PNG for a ".png" name). A relative name goes into the writable directory.
    bool saveToFile(const std::string& fileName);

    // On (the default): the pixels are read when the application goes to the background and put
    // back when the drawing context comes back. Off: they come back transparent. Taking the
    // texture off the two platform notifications has the same effect.
    void setKeepsPixelsAcrossBackground(bool keep);
    bool keepsPixelsAcrossBackground() const { return m_keepPixels; }

    void draw(Renderer* renderer, const AffineTransform& nodeToWorld) override;

private:
    // Makes the framebuffer again after the context was lost; false when there is no GL.
    bool ensureFramebuffer();
    bool buildFramebuffer();
    void deleteFramebuffer();
    void observeBackground();
    void onComeToBackground();
    void onComeToForeground();
    // Premultiplied rows as GL keeps them, bottom row first.
    std::vector<uint8_t> readRows();

    RefPtr<Texture2D> m_texture;
    RefPtr<Sprite> m_sprite; // drawn by draw(), not a child
    GLuint m_framebuffer = 0;
    unsigned int m_generation = 0; // the renderer's context generation the framebuffer belongs to
    Size m_points;
    float m_scale = 1.0f;
    int m_width = 0; // pixels
    int m_height = 0;
    bool m_drawing = false;
    bool m_keepPixels = true;
    bool m_failureLogged = false;
};

} // namespace engine
