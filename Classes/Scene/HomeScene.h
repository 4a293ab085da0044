// The title screen after the splash and after every activity: the bee flies in, the title
// character rises, the big play button pulses and leads to the map; music can be switched off
// here, and the back key asks whether to quit.
#pragma once

#include "Classes/Scene/GameLayerBase.h"

namespace engine {
class Menu;
class MenuItemSprite;
class Ref;
class Scene;
class Sprite;
} // namespace engine

class HomeScene : public GameLayerBase {
public:
    static constexpr int kPlayTag = 10;
    static constexpr int kMusicTag = 11;
    static constexpr int kMoreTag = 12;
    static constexpr int kPlayPulseTag = 100;
    static constexpr int kPlayTurnTag = 101;

    static engine::Scene* scene();
    static HomeScene* create();
    bool init();

    void onBtnClicked(engine::Ref* sender);
    void switchSoundOn();

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    // The quit question, never the start-over one.
    void keyBackClicked() override;
    // Yes ends the program; Cancel leaves the screen as it was.
    void onPositiveClick(void* userData) override;
    void onNegativeClick(void* userData) override;

    engine::MenuItemSprite* getPlayButton() const { return m_pPlayBtn; }
    engine::MenuItemSprite* getMusicButton() const { return m_pMusicBtn; }
    engine::MenuItemSprite* getMoreButton() const { return m_pMoreBtn; }
    engine::Sprite* getFrontFrame() const { return m_pFrontBg; }

private:
    engine::MenuItemSprite* _addButton(const char* file, int tag, float x, float y);
    void _flyBee();
    void _startUIAnimation();
    void _playRoleEffect(float dt);
    void _playAnimation(float dt);
    void _rotatePlayButton();
    // The point of the background picture's own (unscaled) coordinates in this layer's.
    engine::Vec2 _backgroundToLayer(const engine::Vec2& point) const;

    // All children of this layer (through the menu for the buttons).
    engine::MenuItemSprite* m_pPlayBtn = nullptr;
    engine::MenuItemSprite* m_pMusicBtn = nullptr;
    engine::MenuItemSprite* m_pMoreBtn = nullptr;
    engine::Menu* m_pMenu = nullptr;
    engine::Sprite* m_pFrontBg = nullptr;
};
