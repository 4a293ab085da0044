// The modal board that ends every activity: it dims the screen, pops up with three spinning
// stars and the picture of the reward just won, and closes on play again or next.
#pragma once

#include <string>

#include "engine/scene/Layer.h"

namespace engine {
class LayerColor;
class Menu;
class MenuItemSprite;
class Ref;
class Sprite;
class Touch;
} // namespace engine

class GameOverBoardDelegate;

class GameOverBoard : public engine::Layer {
public:
    static constexpr int kNextTag = 100;
    static constexpr int kPlayAgainTag = 101;
    // Ahead of everything of the activity, behind the menus (-128) so the buttons still work.
    static constexpr int kTouchPriority = -127;
    static constexpr int kStarCount = 3;
    // Tags of the pictures on the board sprite.
    static constexpr int kStarTag = 200; // star i has kStarTag + i
    static constexpr int kGiftTag = 300;

    // Nothing when the layer cannot be made.
    static GameOverBoard* createWithRewardItemName(const std::string& name);
    bool init(const std::string& name);

    // Not owned; may be none.
    void setDelegate(GameOverBoardDelegate* delegate) { m_pDelegate = delegate; }
    // Adds the board to the node with the z-order it was given and pops it up after the delay;
    // touches beneath are blocked from now on.
    void showInNode(engine::Node* node, float delay);
    // Takes the board off its parent at once, with its actions.
    void disappear();
    // Both buttons land here.
    void onItemClicked(engine::Ref* sender);

    bool touchBegan(engine::Touch* touch) override;

    const std::string& getRewardName() const { return m_sRewardName; }
    engine::Sprite* getBoardSprite() const { return m_pBoard; }
    engine::Layer* getButtonLayer() const { return m_pButtonLayer; }
    engine::MenuItemSprite* getPlayAgainButton() const { return m_pPlayAgainItem; }
    engine::MenuItemSprite* getNextButton() const { return m_pNextItem; }
    engine::LayerColor* getShade() const { return m_pShade; }

private:
    void _initUI();
    engine::MenuItemSprite* _makeButton(const char* file, int tag, const engine::Vec2& onBoard);
    void _startUIAnimation();
    void _startStars();
    void _showGift();
    engine::Sprite* _createGiftSprite() const;

    // All below are descendants of this layer.
    engine::LayerColor* m_pShade = nullptr;
    engine::Sprite* m_pBoard = nullptr;
    engine::Layer* m_pButtonLayer = nullptr;
    engine::Menu* m_pMenu = nullptr;
    engine::MenuItemSprite* m_pPlayAgainItem = nullptr;
    engine::MenuItemSprite* m_pNextItem = nullptr;
    GameOverBoardDelegate* m_pDelegate = nullptr;
    std::string m_sRewardName;
};
