#include "engine/scene/LayerColor.h"

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"

namespace engine {

LayerColor* LayerColor::create(const Color4B& color)
{
    Size size = Director::getInstance()->getWinSize();
    return create(color, size.width, size.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height)
{
    return createAutoreleased<LayerColor>(color, width, height);
}

bool LayerColor::init(const Color4B& color, float width, float height)
{
    Layer::init();
    setContentSize(Size(width, height));
    setColor(Color3B{color.r, color.g, color.b});
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(Renderer* renderer, const AffineTransform& nodeToWorld)
{
    if (renderer == nullptr || m_drawOpacity == 0) {
        return;
    }
    const Size& size = getContentSize();
    const float a = m_drawOpacity / 255.0f;
    const uint8_t r = static_cast<uint8_t>(m_drawColor.r * a + 0.5f);
    const uint8_t g = static_cast<uint8_t>(m_drawColor.g * a + 0.5f);
    const uint8_t b = static_cast<uint8_t>(m_drawColor.b * a + 0.5f);
    const Vec2 corners[4] = {{0.0f, 0.0f}, {size.width, 0.0f}, {0.0f, size.height}, {size.width, size.height}};
    Quad quad{};
    for (int i = 0; i < 4; ++i) {
        Vec2 p = nodeToWorld.apply(corners[i]);
        quad.corners[i] = QuadVertex{p.x, p.y, 0.0f, 0.0f, r, g, b, m_drawOpacity};
    }
    renderer->drawColorQuad(quad, m_blend);
}

} // namespace engine
