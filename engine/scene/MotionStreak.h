// A ribbon that trails behind a moving point: each setPosition that has moved at least the
// minimum segment adds a point, and points fade out and vanish fade-time seconds after they came.
// The ribbon is drawn in the streak's parent space, so the streak itself is simply moved about.
#pragma once

#include <deque>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace engine {

class MotionStreak : public Node {
public:
    MotionStreak() = default;
    // fade: seconds a point lives; minSegment: points of movement before a new point is added;
    // stroke: the ribbon's width. A missing picture logs and shows the placeholder.
    static MotionStreak* create(float fade, float minSegment, float stroke, const Color3B& color,
                                const std::string& texturePath);
    static MotionStreak* create(float fade, float minSegment, float stroke, const Color3B& color, Texture2D* texture);
    bool init(float fade, float minSegment, float stroke, const Color3B& color, Texture2D* texture);

    void setPosition(const Vec2& position) override;
    using Node::setPosition;

    // Drops every point; the ribbon starts again from the next position.
    void reset();
    size_t getPointCount() const { return m_points.size(); }
    float getFadeTime() const { return m_fade; }
    float getMinSegment() const { return m_minSegment; }
    float getStroke() const { return m_stroke; }
    void setStroke(float stroke) { m_stroke = stroke; }
    void setTexture(Texture2D* texture) { m_texture = texture; }
    Texture2D* getTexture() const { return m_texture.get(); }
    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& nodeToWorld) override;

private:
    struct Point {
        Vec2 position; // in the parent's space
        float age = 0.0f;
    };

    void addPoint(const Vec2& position);

    std::deque<Point> m_points; // oldest first
    size_t m_maxPoints = 0;
    float m_fade = 1.0f;
    float m_minSegment = 0.0f;
    float m_stroke = 1.0f;
    RefPtr<Texture2D> m_texture;
    BlendFunc m_blend = BlendFunc::premultiplied();
};

} // namespace engine
