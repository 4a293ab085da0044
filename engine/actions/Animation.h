// A list of sprite frames with a delay per frame and a loop count: what Animate plays on a sprite.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

class Animation : public Ref {
public:
    static Animation* create();
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerFrame, unsigned int loops = 1);
    bool init() { return true; }

    void addSpriteFrame(SpriteFrame* frame);
    // Adds the whole picture as a frame; false (logged by the texture cache) when it cannot be loaded.
    bool addSpriteFrameWithFile(const std::string& path);
    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return m_frames; }
    size_t getFrameCount() const { return m_frames.size(); }

    void setDelayPerUnit(float delay) { m_delayPerUnit = delay; }
    float getDelayPerUnit() const { return m_delayPerUnit; }
    void setLoops(unsigned int loops) { m_loops = loops; }
    unsigned int getLoops() const { return m_loops; }
    // Put the sprite's original frame back when the animation ends.
    void setRestoreOriginalFrame(bool restore) { m_restoreOriginalFrame = restore; }
    bool getRestoreOriginalFrame() const { return m_restoreOriginalFrame; }
    // One loop.
    float getDuration() const { return m_delayPerUnit * static_cast<float>(m_frames.size()); }
    Animation* clone() const;

private:
    std::vector<RefPtr<SpriteFrame>> m_frames;
    float m_delayPerUnit = 0.0f;
    unsigned int m_loops = 1;
    bool m_restoreOriginalFrame = false;
};

} // namespace engine
