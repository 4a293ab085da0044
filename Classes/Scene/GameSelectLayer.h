// The map: five buildings drop onto the landscape, their name boards pop up and bob, one
// building at a time wobbles to invite a tap, and a tap enters that building's activity.
#pragma once

#include <vector>

#include "Classes/Scene/CameraShareDelegate.h"
#include "Classes/Scene/GameLayerBase.h"
#include "engine/base/RefPtr.h"

namespace engine {
class ControlButton;
class Ref;
class Scene;
class Sprite;
} // namespace engine

class ButtonsLayer;

class GameSelectLayer : public GameLayerBase, public CameraShareDelegate {
public:
    static constexpr int kPlaceCount = 5;
    // Building i has tag i, its name board i + kTitleTagBase.
    static constexpr int kTitleTagBase = 5;
    static constexpr int kButtonsZOrder = 4;
    // Buildings wait above the picture, out of view, until they drop.
    static constexpr float kRoomStartY = 1200;
    static constexpr float kBoardAwayX = 1500;

    static engine::Scene* scene();
    static GameSelectLayer* create();
    bool init();

    void onEnterTransitionDidFinish() override;
    void onExit() override;
    // The bar looks after home and camera itself; the map only notes the camera.

    void _onItemSelected(engine::Ref* sender);

    ButtonsLayer* getButtonsLayer() const { return m_pButtonsLayer; }
    const std::vector<engine::RefPtr<engine::ControlButton>>& getRooms() const { return m_rooms; }
    const std::vector<engine::RefPtr<engine::Sprite>>& getTitles() const { return m_titles; }

private:
    void _startUIAnimation();
    void _playRoomDownEffect();
    void _fontAnimation(float dt);
    void _playFontEffect();
    void _randomJellyAction(float dt);
    void _enterActivity(int index);
    void _sendBoardsAway(int chosenTag);

    ButtonsLayer* m_pButtonsLayer = nullptr; // a child of this layer
    // Children of the background, index = place.
    std::vector<engine::RefPtr<engine::ControlButton>> m_rooms;
    std::vector<engine::RefPtr<engine::Sprite>> m_titles;
};
