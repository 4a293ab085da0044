/*
 * Holds a sprite in a clipping node of the same size, so that sliding the sprite down hides it bit
 * by bit at the lower edge, after which the node leaves its parent.
 */
#include "Classes/Fun/ClippingSprite.h"

#include "Classes/util/NodeHelper.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

ClippingSprite* ClippingSprite::createWithSpriteFrame(engine::SpriteFrame* frame)
{
    if (frame == nullptr) {
        engine::log("ClippingSprite::createWithSpriteFrame==>no frame");
        return nullptr;
    }
    return engine::createAutoreleased<ClippingSprite>(frame);
}

bool ClippingSprite::init(engine::SpriteFrame* frame)
{
    if (!ClippingRectNode::init()) {
        return false;
    }
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_pInnerSprite = engine::Sprite::createWithSpriteFrame(frame);
    if (m_pInnerSprite == nullptr) {
        return false;
    }
    addChild(m_pInnerSprite);
    // Sized before the sprite is placed, as the centre is taken from this node.
    setContentSize(m_pInnerSprite->getContentSize());
    m_pInnerSprite->setPosition(NodeHelper::getNodeCenterLocal(this));
    return true;
}

void ClippingSprite::disappear(float duration)
{
    // Only the inner sprite moves; moving the node would carry the clip area along. A sprite 120
    // high ends 120 lower, just out of sight.
    m_pInnerSprite->runAction(engine::Sequence::create({
        engine::MoveBy::create(duration, engine::Vec2(0.0f, -getContentSize().height)),
        engine::CallFunc::create([this] { removeSelf(); }),
    }));
}

void ClippingSprite::removeSelf()
{
    removeFromParent(true);
}
