/*
 * Builds and copies the frame list that Animate plays; frames added one by one pass through
 * addSpriteFrame, which drops nulls.
 */
#include "engine/actions/Animation.h"

namespace engine {

Animation* Animation::create()
{
    return createAutoreleased<Animation>();
}

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerFrame, unsigned int loops)
{
    Animation* animation = create();
    for (SpriteFrame* frame : frames) {
        // A skipped null takes no time either: three entries with one null at 0.1 s make a loop of
        // 0.2 s.
        animation->addSpriteFrame(frame);
    }
    animation->m_delayPerUnit = delayPerFrame;
    animation->m_loops = loops;
    return animation;
}

void Animation::addSpriteFrame(SpriteFrame* frame)
{
    if (frame != nullptr) {
        m_frames.emplace_back(frame);
    }
}

bool Animation::addSpriteFrameWithFile(const std::string& path)
{
    SpriteFrame* frame = SpriteFrame::create(path);
    if (frame == nullptr) {
        return false;
    }
    addSpriteFrame(frame);
    return true;
}

Animation* Animation::clone() const
{
    Animation* copy = create();
    // Copies the references, not the frames: both lists share the SpriteFrame objects but can
    // change separately.
    copy->m_frames = m_frames;
    copy->m_delayPerUnit = m_delayPerUnit;
    copy->m_loops = m_loops;
    copy->m_restoreOriginalFrame = m_restoreOriginalFrame;
    return copy;
}

} // namespace engine
