#include "Classes/util/NodeHelper.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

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
    int64_t millis = engine::Clock::wallMillis();
    // seconds * 1000 + microseconds / 1000, wrapped to 32 bits as the readings are used.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(millis)));
}
