// The care centre: one bee looked after in five steps that always come in the same order, each
// on its own patient screen; after the fifth the reward board, whose play again starts over.
#pragma once

#include "Classes/Care/CareRoleLayerDelegate.h"
#include "Classes/Reward/GameOverBoardDelegate.h"
#include "Classes/Scene/CameraShareDelegate.h"
#include "Classes/Scene/GameLayerBase.h"

#include <string>

class ButtonsLayer;
class CareRoleLayer;

namespace engine {
class Scene;
}

class CareLayer : public GameLayerBase,
                  public CameraShareDelegate,
                  public CareRoleLayerDelegate,
                  public GameOverBoardDelegate {
public:
    static constexpr int kPatientZOrder = 2;
    static constexpr int kBoardZOrder = 3;
    static constexpr int kButtonsZOrder = 4;
    static constexpr float kBoardDelay = 1.0f;

    static engine::Scene* scene();
    static CareLayer* create();
    bool init();

    void onCareGameDone(CareRoleIssueType type) override;
    void didClickItem(int tag) override;
    // The care centre takes no touches of its own.
    bool touchBegan(engine::Touch* touch) override { return false; }

    ButtonsLayer* getButtonsLayer() const { return m_pButtonsLayer; }

    void _loadCareRoleLayer(CareRoleIssueType type);
    void _showGameOverBoard();

private:
    void _initUI();
    CareRoleLayer* _addCareRoleLayer(CareRoleIssueType type);

    ButtonsLayer* m_pButtonsLayer = nullptr; // a child of this layer
    std::string m_sRewardName;               // the last board's reward: where its next button leads
};
