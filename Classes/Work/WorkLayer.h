// The beehive workshop: four small hives drop into the room; tapping one opens the beehive board
// for it, and when its honey is done the reward board ends the round.
#pragma once

#include "Classes/Reward/GameOverBoardDelegate.h"
#include "Classes/Scene/ButtonsDelegate.h"
#include "Classes/Scene/GameLayerBase.h"
#include "Classes/Work/BeeHomeLayerDelegate.h"
#include "engine/base/RefPtr.h"

#include <string>
#include <vector>

namespace engine {
class ControlButton;
class Ref;
class Scene;
class Touch;
} // namespace engine
class ButtonsLayer;

class WorkLayer : public GameLayerBase,
                  public ButtonsDelegate,
                  public BeeHomeLayerDelegate,
                  public GameOverBoardDelegate {
public:
    static constexpr int kHiveCount = 4;
    static constexpr int kHiveTouchPriority = 180;
    static constexpr int kBeeHomeLayerTag = 5555;
    static constexpr int kZHive = 2;
    static constexpr int kZBeeHome = 3;
    static constexpr int kZReward = 3;
    static constexpr int kZButtons = 4;
    static constexpr float kHiveDropStep = 0.3f;
    static constexpr float kRewardDelay = 2.0f;
    static constexpr float kPlayAgainDelay = 0.5f;

    static engine::Scene* scene();
    static WorkLayer* create();
    bool init();

    void onBeeHomeGameDone(int homeIndex) override;
    void didClickItem(int tag) override;
    void onEnterTransitionDidFinish() override;
    bool touchBegan(engine::Touch* /*touch*/) override { return false; }

    const std::vector<engine::RefPtr<engine::ControlButton>>& getHiveButtons() const { return m_hiveButtons; }
    ButtonsLayer* getButtons() const { return m_pButtons; }
    // Taps on a hive land here.
    void _onItemDidSelect(engine::Ref* sender);

private:
    void _initUI();
    void _startUIAnimation();
    void _roomDownEffect();
    void _removeBeeHomeLayer();

    ButtonsLayer* m_pButtons = nullptr; // a child
    std::vector<engine::RefPtr<engine::ControlButton>> m_hiveButtons;
    std::string m_sRewardName; // the last board's reward: where its next button leads
};
