/*
 * Turns the progress of an interval into a frame index counted over all loops and hands the sprite
 * a frame when that index changes. startWithTarget remembers the sprite's current frame, and stop
 * may put it back. On a target that is not a Sprite the action runs its time without effect.
 */
#include "engine/actions/Animate.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

namespace engine {

Animate* Animate::create(Animation* animation)
{
    if (animation == nullptr) {
        log("Animate::create: the animation is null");
        return nullptr;
    }
    return createAutoreleased<Animate>(animation);
}

bool Animate::init(Animation* animation)
{
    m_animation = animation;
    // A loop count of 0 plays once. update reads frames and loops anew, so a frame added later has
    // to share the duration set here.
    return initWithDuration(animation->getDuration() * static_cast<float>(std::max(1u, animation->getLoops())));
}

Animate* Animate::clone() const
{
    return create(m_animation->clone());
}

Animate* Animate::reverse() const
{
    Animation* reversed = m_animation->clone();
    std::vector<SpriteFrame*> frames;
    for (auto it = m_animation->getFrames().rbegin(); it != m_animation->getFrames().rend(); ++it) {
        frames.push_back(it->get());
    }
    Animation* copy = Animation::create(frames, reversed->getDelayPerUnit(), reversed->getLoops());
    // Animation::create takes no restore flag, so it is carried over separately.
    copy->setRestoreOriginalFrame(reversed->getRestoreOriginalFrame());
    return create(copy);
}

void Animate::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // No frame has index -1, so the first update after a start sets one.
    m_shown = -1;
    auto* sprite = dynamic_cast<Sprite*>(target);
    m_originalFrame = sprite != nullptr ? sprite->getSpriteFrame() : nullptr;
}

void Animate::stop()
{
    auto* sprite = dynamic_cast<Sprite*>(m_target);
    // Has to come before the base stop, which forgets m_target. If the sprite had no frame at the
    // start, nothing is put back.
    if (sprite != nullptr && m_animation->getRestoreOriginalFrame() && m_originalFrame) {
        sprite->setSpriteFrame(m_originalFrame.get());
    }
    m_originalFrame = nullptr;
    ActionInterval::stop();
}

void Animate::update(float t)
{
    auto* sprite = dynamic_cast<Sprite*>(m_target);
    const auto& frames = m_animation->getFrames();
    if (sprite == nullptr || frames.empty()) {
        return;
    }
    const long count = static_cast<long>(frames.size());
    const long loops = std::max(1u, m_animation->getLoops());
    // With 4 frames and 2 loops total is 8: t = 0.625 gives index 5, the second frame of the
    // second loop, and t = 1 gives 8, held at 7. The 1e-4 lifts products that rounding left just
    // below a whole number.
    const long total = count * loops;
    // The last frame stays at the very end instead of wrapping to the first.
    long index = std::min(total - 1, static_cast<long>(std::floor(t * static_cast<float>(total) + 1e-4f)));
    index = std::max(0L, index);
    if (index == m_shown) {
        return;
    }
    m_shown = index;
    sprite->setSpriteFrame(frames[static_cast<size_t>(index % count)].get());
}

} // namespace engine
