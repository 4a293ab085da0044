// The hopping bee: a sprite with a frame-by-frame jump built from numbered pictures, which hops
// along a parabola to a point given in world space.
#pragma once

#include <string>

#include "engine/actions/Animation.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Sprite.h"

namespace engine {
class ActionInterval;
}

class MainRole : public engine::Sprite {
public:
    MainRole() = default;
    // Auto-released; nullptr when the picture cannot be loaded.
    static MainRole* create(const std::string& file);
    bool init(const std::string& file);

    // Frames are prefix + "1.png", "2.png", ... up to the first missing file.
    void setUpJumpAnimation(const std::string& prefix);
    // All jump frames once within the duration (a plain wait when there are none).
    engine::ActionInterval* getJumpAction(float duration);
    void runJumpFrameAnimation(float duration);
    // One hop of the given height to a world point, wherever the bee's parent sits.
    void jumpTo(float duration, const engine::Vec2& worldTarget, float height);

    const std::string& getFramePrefix() const { return m_sFramePrefix; }
    engine::Animation* getJumpAnimation() const { return m_pJumpAnimation.get(); }

private:
    std::string m_sFramePrefix;
    engine::RefPtr<engine::Animation> m_pJumpAnimation;
};
