/*
 * Keeps a queue of recent positions and draws it as a textured ribbon that fades towards its old
 * end. setPosition appends to the back, update ages the points and drops expired ones from the
 * front, and draw turns what is left into quads. Ageing runs only between onEnter and onExit, so
 * points keep their age while the streak is off stage.
 */
#include "engine/scene/MotionStreak.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace engine {

MotionStreak* MotionStreak::create(float fade, float minSegment, float stroke, const Color3B& color,
                                   const std::string& texturePath)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(texturePath);
    if (texture == nullptr) {
        texture = TextureCache::getInstance()->getPlaceholder();
    }
    return create(fade, minSegment, stroke, color, texture);
}

MotionStreak* MotionStreak::create(float fade, float minSegment, float stroke, const Color3B& color, Texture2D* texture)
{
    return createAutoreleased<MotionStreak>(fade, minSegment, stroke, color, texture);
}

bool MotionStreak::init(float fade, float minSegment, float stroke, const Color3B& color, Texture2D* texture)
{
    if (fade <= 0.0f) {
        log("MotionStreak: fade time %.2f is too short; 0.1 s instead", fade);
        fade = 0.1f;
    }
    m_fade = fade;
    m_minSegment = std::max(0.0f, minSegment);
    m_stroke = stroke;
    // Enough for a point every frame at 60 frames a second over the whole fade.
    m_maxPoints = static_cast<size_t>(fade * 60.0f) + 2;
    m_texture = texture;
    setColor(color);
    return true;
}

void MotionStreak::setPosition(const Vec2& position)
{
    Node::setPosition(position);
    addPoint(position);
}

void MotionStreak::addPoint(const Vec2& position)
{
    if (!m_points.empty()) {
        const Vec2& last = m_points.back().position;
        const float dx = position.x - last.x;
        const float dy = position.y - last.y;
        // The distance is taken from the last stored point, not the last position, so small steps
        // add up: with a minimum of 3, two steps of 2 add one point at 4. With a minimum of 0 even
        // an unchanged position is added.
        if (std::sqrt(dx * dx + dy * dy) < m_minSegment) {
            return;
        }
    }
    m_points.push_back(Point{position, 0.0f});
    while (m_points.size() > m_maxPoints) {
        m_points.pop_front();
    }
}

void MotionStreak::reset()
{
    m_points.clear();
}

void MotionStreak::onEnter()
{
    Node::onEnter();
    scheduleUpdate();
}

void MotionStreak::onExit()
{
    unscheduleUpdate();
    Node::onExit();
}

void MotionStreak::update(float dt)
{
    for (Point& point : m_points) {
        point.age += dt;
    }
    // Points start at age 0 and grow by the same dt, so the front is the oldest and the loop can
    // stop at the first one still alive.
    while (!m_points.empty() && m_points.front().age >= m_fade) {
        m_points.pop_front();
    }
}

void MotionStreak::draw(Renderer* renderer, const AffineTransform& nodeToWorld)
{
    if (renderer == nullptr || m_points.size() < 2 || !m_texture || m_drawOpacity == 0) {
        return;
    }
    // The points are in the parent's space: undo the streak's own transform.
    const AffineTransform parentToWorld = getNodeToParentTransform().inverted().then(nodeToWorld);
    const float half = m_stroke * 0.5f;
    const size_t count = m_points.size();

    // The two edges of the ribbon at point i, with the colour of its age.
    auto edge = [&](size_t i, QuadVertex& left, QuadVertex& right) {
        const Vec2& p = m_points[i].position;
        // Inner points take their direction from both neighbours, which smooths the bend; the end
        // points use themselves in place of the missing neighbour.
        const Vec2& before = m_points[i == 0 ? 0 : i - 1].position;
        const Vec2& after = m_points[std::min(count - 1, i + 1)].position;
        float dx = after.x - before.x;
        float dy = after.y - before.y;
        float length = std::sqrt(dx * dx + dy * dy);
        // The direction turned a quarter and scaled to half the stroke: for (3, 4) and a stroke of
        // 10 it is (-4, 3). Coinciding neighbours have no direction, so the ribbon's width is laid
        // vertically instead of dividing by zero.
        Vec2 normal = length > 0.0f ? Vec2(-dy / length * half, dx / length * half) : Vec2(0.0f, half);
        Vec2 l = parentToWorld.apply(Vec2(p.x + normal.x, p.y + normal.y));
        Vec2 r = parentToWorld.apply(Vec2(p.x - normal.x, p.y - normal.y));
        const float life = std::clamp(1.0f - m_points[i].age / m_fade, 0.0f, 1.0f);
        // The factor goes into colour and alpha alike, as premultiplied blending needs. At age 0.2
        // of a 0.5 s fade it is 0.6 for a fully opaque streak.
        const float a = life * m_drawOpacity / 255.0f;
        const auto cr = static_cast<uint8_t>(m_drawColor.r * a + 0.5f);
        const auto cg = static_cast<uint8_t>(m_drawColor.g * a + 0.5f);
        const auto cb = static_cast<uint8_t>(m_drawColor.b * a + 0.5f);
        const auto ca = static_cast<uint8_t>(255.0f * a + 0.5f);
        // Runs from 0 at the oldest point to 1 at the newest, so the picture spans the whole
        // ribbon once. The early return for fewer than two points keeps the divisor above zero.
        const float v = static_cast<float>(i) / static_cast<float>(count - 1);
        left = QuadVertex{l.x, l.y, 0.0f, v, cr, cg, cb, ca};
        right = QuadVertex{r.x, r.y, 1.0f, v, cr, cg, cb, ca};
    };

    // One quad per segment; neighbouring quads share their edges, so the ribbon has no seams.
    QuadVertex left0, right0;
    edge(0, left0, right0);
    for (size_t i = 1; i < count; ++i) {
        QuadVertex left1, right1;
        edge(i, left1, right1);
        Quad quad;
        quad.corners[0] = left0;
        quad.corners[1] = right0;
        quad.corners[2] = left1;
        quad.corners[3] = right1;
        renderer->drawQuad(quad, m_texture.get(), m_blend);
        left0 = left1;
        right0 = right1;
    }
}

} // namespace engine
