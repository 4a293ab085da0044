#include "hosts/demo/DemoLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/LayerColor.h"

namespace hosts {
namespace {

constexpr float kSpinSeconds = 0.6f;
constexpr float kPi = 3.14159265f;

enum class Shape { Disc, Square, Ring };

struct Picture {
    Shape shape;
    engine::Color3B colour;
    int size;
    float x, y;
};

// The floating shapes: shape, colour, size in pixels, and the centre they circle around.
constexpr Picture kFloaters[] = {
    {Shape::Disc, {235, 90, 80}, 90, 820, 560},
    {Shape::Ring, {120, 200, 90}, 120, 260, 560},
    {Shape::Square, {200, 120, 220}, 70, 800, 220},
    {Shape::Disc, {250, 170, 60}, 60, 640, 640},
};

// A shape with a soft one-pixel edge and a light top-left highlight, straight RGBA, top row first.
engine::Texture2D* makePicture(Shape shape, const engine::Color3B& colour, int size)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
    const float half = size * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float dx = x + 0.5f - half;
            float dy = y + 0.5f - half;
            float distance = std::sqrt(dx * dx + dy * dy);
            float coverage = 1.0f;
            if (shape == Shape::Disc) {
                coverage = std::clamp(half - distance, 0.0f, 1.0f);
            } else if (shape == Shape::Ring) {
                coverage = std::clamp(half - distance, 0.0f, 1.0f) * std::clamp(distance - half * 0.55f, 0.0f, 1.0f);
            } else {
                float edge = std::min(half - std::fabs(dx), half - std::fabs(dy));
                coverage = std::clamp(edge, 0.0f, 1.0f);
            }
            float light = 1.0f + 0.35f * std::clamp(-(dx + dy) / size, -1.0f, 1.0f);
            uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = static_cast<uint8_t>(std::min(255.0f, colour.r * light));
            p[1] = static_cast<uint8_t>(std::min(255.0f, colour.g * light));
            p[2] = static_cast<uint8_t>(std::min(255.0f, colour.b * light));
            p[3] = static_cast<uint8_t>(coverage * 255.0f + 0.5f);
        }
    }
    return engine::Texture2D::createWithPixels(rgba.data(), size, size);
}

engine::Sprite* makeSprite(Shape shape, const engine::Color3B& colour, int size)
{
    engine::Texture2D* texture = makePicture(shape, colour, size);
    if (texture == nullptr) {
        return engine::Sprite::create();
    }
    return engine::Sprite::createWithTexture(texture);
}

bool hits(const engine::Sprite* sprite, const engine::Vec2& point)
{
    return sprite != nullptr && sprite->getBoundingBox().containsPoint(point);
}

} // namespace

engine::Scene* DemoLayer::scene()
{
    engine::Scene* scene = engine::Scene::create();
    DemoLayer* layer = DemoLayer::create();
    if (scene != nullptr && layer != nullptr) {
        scene->addChild(layer);
    }
    return scene;
}

DemoLayer* DemoLayer::create()
{
    return engine::createAutoreleased<DemoLayer>();
}

bool DemoLayer::init()
{
    if (!Layer::init()) {
        return false;
    }
    addChild(engine::LayerColor::create(engine::Color4B{150, 205, 240, 255}), -2);
    addChild(engine::LayerColor::create(engine::Color4B{110, 180, 80, 255}, 1024, 150), -1);

    for (const Picture& picture : kFloaters) {
        engine::Sprite* sprite = makeSprite(picture.shape, picture.colour, picture.size);
        sprite->setPosition(picture.x, picture.y);
        addChild(sprite);
        float index = static_cast<float>(m_floaters.size());
        m_floaters.push_back({sprite, engine::Vec2(picture.x, picture.y), 30.0f + 12.0f * index, 0.8f + 0.3f * index,
                              index * 1.7f});
    }

    m_pSpinner = makeSprite(Shape::Square, engine::Color3B{250, 210, 40}, 160);
    m_pSpinner->setPosition(512, 384);
    addChild(m_pSpinner, 1);

    m_pDragged = makeSprite(Shape::Square, engine::Color3B{60, 110, 230}, 100);
    m_pDragged->setPosition(200, 200);
    addChild(m_pDragged, 2);
    return true;
}

void DemoLayer::onEnter()
{
    Layer::onEnter();
    engine::TouchDispatcher::getInstance()->addTargetedDelegate(this, 0, true);
    scheduleUpdate();
    engine::log("DemoLayer: started");
}

void DemoLayer::onExit()
{
    engine::TouchDispatcher::getInstance()->removeDelegate(this);
    unscheduleUpdate();
    Layer::onExit();
}

void DemoLayer::update(float dt)
{
    m_fTime += dt;
    for (Floater& floater : m_floaters) {
        float angle = m_fTime * floater.speed + floater.phase;
        floater.sprite->setPosition(floater.centre.x + floater.radius * std::cos(angle),
                                    floater.centre.y + floater.radius * std::sin(angle * 1.3f));
        floater.sprite->setRotation(std::sin(angle) * 20.0f);
    }
    if (m_fSpinLeft > 0.0f) {
        m_fSpinLeft = std::max(0.0f, m_fSpinLeft - dt);
        float t = 1.0f - m_fSpinLeft / kSpinSeconds;
        // Eases out: fast at first, settling on a full turn.
        m_pSpinner->setRotation(360.0f * std::sin(t * kPi * 0.5f));
        m_pSpinner->setScale(1.0f + 0.25f * std::sin(t * kPi));
    }
}

bool DemoLayer::touchBegan(engine::Touch* touch)
{
    engine::Vec2 point = touch->getLocation();
    if (m_iDragTouch < 0 && hits(m_pDragged, point)) {
        m_iDragTouch = touch->getId();
        return true;
    }
    if (hits(m_pSpinner, point)) {
        m_fSpinLeft = kSpinSeconds;
        engine::log("DemoLayer: spin");
        return true;
    }
    return false;
}

void DemoLayer::touchMoved(engine::Touch* touch)
{
    if (touch->getId() != m_iDragTouch) {
        return;
    }
    m_pDragged->setPosition(m_pDragged->getPosition() + touch->getDelta());
}

void DemoLayer::touchEnded(engine::Touch* touch)
{
    if (touch->getId() != m_iDragTouch) {
        return;
    }
    m_iDragTouch = -1;
    engine::Vec2 at = m_pDragged->getPosition();
    engine::log("DemoLayer: dragged to (%.0f, %.0f)", at.x, at.y);
}

void DemoLayer::touchCancelled(engine::Touch* touch)
{
    if (touch->getId() == m_iDragTouch) {
        m_iDragTouch = -1;
    }
}

} // namespace hosts
