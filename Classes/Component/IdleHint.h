// A friendly hand over a screen whose child has not touched it for a while: after 6 s without a
// touch it shows the screen's next gesture once and fades, again after each further 10 s; any
// touch sends it away at once. It hears touches first and never keeps one from anyone.
#pragma once

#include <functional>
#include <limits>
#include <vector>

#include "Classes/Component/IdleHintStep.h"
#include "engine/input/TouchDelegate.h"
#include "engine/scene/Node.h"

namespace engine {
class FiniteTimeAction;
class LayerColor;
class Sprite;
class Touch;
} // namespace engine

class IdleHint : public engine::Node, public engine::TouchDelegate {
public:
    static constexpr float kFirstDelay = 6.0f;
    static constexpr float kRepeatDelay = 10.0f;
    // Asked before every other handler; it claims without swallowing to hear a finger lift.
    static constexpr int kTouchPriority = std::numeric_limits<int>::min();
    // Above every dialog and board of the scene.
    static constexpr int kZOrder = std::numeric_limits<int>::max();
    static constexpr const char* kName = "IdleHint";
    static constexpr const char* kHandPicture = "UI/hint_hand.png";

    // The gesture the scene's screen asks for now (the count of hints shown so far lets a
    // screen vary it); empty when the screen is busy with itself.
    using Finder = std::function<IdleHintGesture(engine::Node* scene, int shown)>;
    // True while nothing may show (a dialog, a scene change).
    using Blocker = std::function<bool()>;

    static IdleHint* create(Finder finder, Blocker blocker);
    bool init(Finder finder, Blocker blocker);
    // Puts a hint over the scene, or finds the one already there; nothing when the scene is none.
    static IdleHint* attachTo(engine::Node* scene, Finder finder, Blocker blocker);

    bool isShowing() const { return m_bShowing; }
    // What is shown now, or was shown last.
    const IdleHintGesture& getGesture() const { return m_gesture; }
    // The points the fingertip passes through, in order.
    std::vector<engine::Vec2> getPath() const;
    // Its anchor is the fingertip.
    engine::Sprite* getHand() const { return m_pHand; }
    engine::LayerColor* getColumnLight() const { return m_pColumnLight; }
    // The faint copy of a dragged tool riding under the hand; hidden when nothing is carried.
    engine::Sprite* getCarried() const { return m_pCarried; }
    float getIdleSeconds() const { return m_fIdle; }
    int getShownCount() const { return m_iShown; }
    // Hides the hand at once; the idle clock starts again.
    void dismiss();

    void update(float dt) override;
    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch* touch) override;
    void onEnter() override;
    void onExit() override;

private:
    void _show(const IdleHintGesture& gesture);
    void _hide();
    void _carry(const IdleHintStep& step, std::vector<engine::FiniteTimeAction*>& moves);
    void _fingerLifted();

    Finder m_finder;
    Blocker m_blocker;
    engine::Sprite* m_pHand = nullptr; // children
    engine::LayerColor* m_pColumnLight = nullptr;
    engine::Sprite* m_pCarried = nullptr; // a child of the hand
    IdleHintGesture m_gesture;
    float m_fIdle = 0.0f;
    float m_fNextAt = kFirstDelay;
    int m_iFingers = 0;
    int m_iShown = 0;
    bool m_bShowing = false;
};
