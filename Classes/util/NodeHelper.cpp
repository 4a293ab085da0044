/*
 * Builds sprites and menu buttons and reads the clock, keeping nothing between calls. Missing
 * input mostly meets a fallback: no node gives the zero point and a missing button picture a
 * placeholder, while AddSprite() passes a missing picture on as nullptr.
 */
#include "Classes/util/NodeHelper.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItemSprite.h"

namespace {

// The grey of a pressed or disabled button.
constexpr engine::Color3B kPressedTint{166, 166, 166};

} // namespace

engine::Sprite* NodeHelper::AddSprite(const char* file, engine::Node* parent, int zOrder, int tag)
{
    if (file == nullptr) {
        return nullptr;
    }
    engine::Sprite* sprite = engine::Sprite::create(file);
    if (sprite == nullptr) {
        return nullptr;
    }
    if (parent == nullptr) {
        engine::log("NodeHelper::AddSprite==>no parent for %s", file);
        // The sprite exists but sits under no node, so a non-null result does not prove that it
        // was added.
        return sprite;
    }
    parent->addChild(sprite, zOrder, tag);
    return sprite;
}

engine::Vec2 NodeHelper::getNodeCenterLocal(const engine::Node* node)
{
    if (node == nullptr) {
        return engine::Vec2::zero();
    }
    const engine::Size& size = node->getContentSize();
    return engine::Vec2(size.width * 0.5f, size.height * 0.5f);
}

int32_t NodeHelper::milliSecondNow()
{
    // Only the low 32 bits survive below: 2147483648 comes out as -2147483648, so a reading may be
    // negative.
    int64_t millis = engine::Clock::wallMillis();
    // seconds * 1000 + microseconds / 1000, wrapped to 32 bits as the readings are used.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(millis)));
}

engine::MenuItemSprite* NodeHelper::menuItemSprite(const char* file)
{
    const char* path = file != nullptr ? file : "";
    // Three separate sprites, because the tint is set on the sprite itself: one shared object
    // would turn the normal state grey too.
    engine::Sprite* normal = engine::Sprite::createOrPlaceholder(path);
    engine::Sprite* selected = engine::Sprite::createOrPlaceholder(path);
    engine::Sprite* disabled = engine::Sprite::createOrPlaceholder(path);
    selected->setColor(kPressedTint);
    disabled->setColor(kPressedTint);
    return engine::MenuItemSprite::create(normal, selected, disabled);
}
