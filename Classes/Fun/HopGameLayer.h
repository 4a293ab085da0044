// What the land and the river hopping games share: the bee on the centre column of a stone grid
// over an endless backdrop. A safe stone carries the bee on, a wrong one sinks it and the game
// starts again; the fifteenth safe hop wins a reward. The two games differ only in their pictures,
// the backdrop's pace, the vehicle of the finish and the scene they restart.
#pragma once

#include <string>

#include "Classes/Fun/BarrierLayer.h"
#include "Classes/Reward/GameOverBoardDelegate.h"
#include "Classes/Scene/ButtonsDelegate.h"
#include "Classes/Scene/GameLayerBase.h"

class BackgroundLayer;
class ButtonsLayer;
class MainRole;

namespace engine {
class Sprite;
}

// The pictures and the pace of one hopping game.
struct HopGameKind {
    const char* background; // the screen's picture, also the backdrop's tile
    const char* targetStone;
    const char* wrongStone;
    float backdropStepDivisor; // the backdrop moves W x s / this per hop
    const char* vehicle;       // what carries the bee away at the finish
};

class HopGameLayer : public GameLayerBase,
                     public ButtonsDelegate,
                     public BarrierLayerDelegate,
                     public GameOverBoardDelegate {
public:
    static constexpr int kWinningHops = 15;
    static constexpr float kHopSeconds = 0.75f;
    static constexpr float kHopHeight = 120.0f;
    static constexpr float kSinkDelay = 1.0f;
    static constexpr float kResetDelay = 3.0f;
    static constexpr float kBoardDelay = 2.0f;
    static constexpr int kBoardZOrder = 3;
    static constexpr int kButtonsZOrder = 4;
    static constexpr const char* kHopSound = "Sounds/30_roleappear.m4a";
    static constexpr const char* kSinkSound = "Sounds/48_ao.mp3";

    bool initWithKind(const HopGameKind& kind);

    void onClickedTargetItem(Barrier* barrier) override;
    void onGameOver() override {}
    void didClickItem(int tag) override;
    // The bar's buttons do all their work themselves.
    void onButtonClicked(engine::Node* /*node*/) override {}

    void onEnterTransitionDidFinish() override;
    // A screen that is being left must not pull the player back with its pending restart.
    void onExitTransitionDidStart() override;
    bool touchBegan(engine::Touch* touch) override { return false; }

    int getHopCount() const { return m_iHopCount; }
    BarrierLayer* getGrid() const { return m_pGrid; }
    MainRole* getBee() const { return m_pBee; }
    BackgroundLayer* getBackdrop() const { return m_pBackdrop; }
    ButtonsLayer* getButtons() const { return m_pButtons; }
    // The stone or the boat of the finish; nullptr before it.
    engine::Sprite* getVehicle() const { return m_pVehicle; }

protected:
    // A fresh game of the same kind.
    virtual void _resetGame() = 0;
    // Places the vehicle beside the bee and starts its ride; the bee is at beePosition.
    virtual void _launchVehicle(engine::Sprite* vehicle, const engine::Vec2& beePosition) = 0;
    // Where the bee hops to at the finish, in the bee's parent's space, given the copy of the
    // bee riding on the vehicle.
    virtual engine::Vec2 _finishGoal(engine::Sprite* copyOnVehicle) const = 0;

private:
    void _initUI();
    void _startUIAnimation();
    void _jumpEffect();
    void _startGame();
    void _sinkMainRoleAnimation();
    void _gameOverAnimation();
    void _showGameOverBoard();
    void _nextScene();

    const HopGameKind* m_pKind = nullptr;
    ButtonsLayer* m_pButtons = nullptr; // children of this layer
    BackgroundLayer* m_pBackdrop = nullptr;
    BarrierLayer* m_pGrid = nullptr;
    MainRole* m_pBee = nullptr;
    engine::Sprite* m_pVehicle = nullptr;
    int m_iHopCount = 0;
    std::string m_sRewardName; // the last board's reward: where its next button leads
};
