#include "hosts/demo/DemoLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/LayerColor.h"

namespace hosts {
namespace {

constexpr int kSpinTag = 1;
constexpr int kJumpTag = 2;

enum class Shape { Disc, Square, Ring };

struct Picture {
    Shape shape;
    engine::Color3B colour;
    int size;
    float x, y;
    float driftX, driftY;  // how far it floats out and back
    float seconds;         // one way
};

// The floating shapes; the first one jumps when tapped.
constexpr Picture kFloaters[] = {
    {Shape::Disc, {235, 90, 80}, 90, 820, 560, 0, 40, 1.1f},
    {Shape::Ring, {120, 200, 90}, 120, 260, 560, 60, -20, 1.7f},
    {Shape::Square, {200, 120, 220}, 70, 800, 220, -70, 30, 1.3f},
    {Shape::Disc, {250, 170, 60}, 60, 640, 640, 50, 0, 0.9f},
};

engine::Action* floatAbout(const Picture& picture)
{
    engine::Vec2 drift(picture.driftX, picture.driftY);
    auto* out = engine::EaseSineInOut::create(engine::MoveBy::create(picture.seconds, drift));
    auto* back = engine::EaseSineInOut::create(engine::MoveBy::create(picture.seconds, drift * -1.0f));
    auto* sway = engine::Sequence::create({engine::RotateBy::create(picture.seconds, 15),
                                           engine::RotateBy::create(picture.seconds, -15)});
    return engine::RepeatForever::create(engine::Spawn::create({engine::Sequence::create({out, back}), sway}));
}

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
    setTouchEnabled(true);
    addChild(engine::LayerColor::create(engine::Color4B{150, 205, 240, 255}), -2);
    addChild(engine::LayerColor::create(engine::Color4B{110, 180, 80, 255}, 1024, 150), -1);

    for (const Picture& picture : kFloaters) {
        engine::Sprite* sprite = makeSprite(picture.shape, picture.colour, picture.size);
        sprite->setPosition(picture.x, picture.y);
        addChild(sprite);
        sprite->runAction(floatAbout(picture));
        if (m_pJumper == nullptr) {
            m_pJumper = sprite;
        }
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
    engine::log("DemoLayer: started");
}

void DemoLayer::onExit()
{
    Layer::onExit();
}

bool DemoLayer::touchBegan(engine::Touch* touch)
{
    engine::Vec2 point = touch->getLocation();
    if (m_iDragTouch < 0 && hits(m_pDragged, point)) {
        m_iDragTouch = touch->getId();
        return true;
    }
    if (hits(m_pSpinner, point)) {
        if (m_pSpinner->getActionByTag(kSpinTag) == nullptr) {
            auto* grow = engine::Sequence::create({engine::ScaleTo::create(0.3f, 1.25f), engine::ScaleTo::create(0.3f, 1.0f)});
            auto* spin = engine::Spawn::create({engine::EaseSineOut::create(engine::RotateBy::create(0.6f, 360)), grow});
            spin->setTag(kSpinTag);
            m_pSpinner->runAction(spin);
        }
        engine::log("DemoLayer: spin");
        return true;
    }
    if (hits(m_pJumper, point)) {
        if (m_pJumper->getActionByTag(kJumpTag) == nullptr) {
            engine::Action* jump = engine::JumpBy::create(0.6f, engine::Vec2(0, 0), 90, 1);
            jump->setTag(kJumpTag);
            m_pJumper->runAction(jump);
        }
        engine::log("DemoLayer: jump");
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
