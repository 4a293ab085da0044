// The rescue house: six sick bees hover in the room; touching one opens its patient screen, and
// a finished treatment ends on a reward board whose next button leads to the dress room or the
// workshop. After play again the six bees wait to be treated again.
#pragma once

#include "Classes/Component/TouchItem.h"
#include "Classes/Rescue/RescueRoleLayer.h"
#include "Classes/Reward/GameOverBoardDelegate.h"
#include "Classes/Scene/CameraShareDelegate.h"
#include "Classes/Scene/GameLayerBase.h"

#include <string>

namespace engine {
class Scene;
}
class ButtonsLayer;

class RescueLayer : public GameLayerBase,
                    public CameraShareDelegate,
                    public RescueRoleLayerDelegate,
                    public TouchItemdelegate,
                    public GameOverBoardDelegate {
public:
    static constexpr int kBeeCount = 6;
    static constexpr int kBeeZOrder = 0;
    static constexpr int kPatientZOrder = 2;
    static constexpr int kRewardZOrder = 3;
    static constexpr int kButtonsZOrder = 4;
    static constexpr float kRewardDelay = 1.0f;

    static engine::Scene* scene();
    static RescueLayer* create();
    bool init();

    // A bee was touched: its tag is its ailment. Ignored while a patient is being treated.
    void onItemDidInTouch(TouchItem* item) override;
    void onRescueGameDone() override;
    void didClickItem(int tag) override;

    void onEnterTransitionDidFinish() override;
    void onExit() override;

    ButtonsLayer* getButtonsLayer() const { return m_pButtonsLayer; }
    // The bee of that index, or nullptr.
    TouchItem* getBee(int index) const;

private:
    void _initRescueItem();
    void _onRoleItemDidSelect(RescueRoleIssueType type);
    // A patient screen is up and its bee not yet healed.
    bool _isTreating() const;

    ButtonsLayer* m_pButtonsLayer = nullptr; // a child of this layer
    std::string m_sRewardName;               // the last board's reward: where its next button leads
};
