/*
 * Wraps an offscreen GL context of fixed size and answers a script's questions about the screen
 * through the director. The context has to be created before a shot is taken.
 */
#include "hosts/headless/HeadlessSurface.h"

#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "hosts/headless/Screenshot.h"

namespace hosts {

bool HeadlessSurface::create()
{
    return m_context.init(m_width, m_height);
}

bool HeadlessSurface::recreate()
{
    return m_context.recreate();
}

void HeadlessSurface::layoutToPixels(float x, float y, float& px, float& py) const
{
    engine::Vec2 pixels = engine::Director::getInstance()->convertToUI(engine::Vec2(x, y));
    px = pixels.x;
    py = pixels.y;
}

std::string HeadlessSurface::mainLayerName() const
{
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    // front() on an empty list is undefined, so a scene without children counts as none.
    if (scene == nullptr || scene->getChildren().empty()) {
        return "";
    }
    return scene->getChildren().front()->getClassName();
}

bool HeadlessSurface::shot(const std::string& path)
{
    // Pixels are read from whichever context is current.
    m_context.makeCurrent();
    return Screenshot::save(path, m_width, m_height);
}

} // namespace hosts
