// The board on which one hive is painted and decorated: a colour and a decoration strip at the
// left, the hive large in the middle as pixels of a paint texture, and a next button that opens
// the flower game; its report fills a honey pot and tells the workshop the honey is done.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Classes/Component/ItemBase.h"
#include "Classes/Work/BeeHomeLayerDelegate.h"
#include "Classes/Work/PickFlowerLayer.h"
#include "engine/base/Color.h"
#include "engine/scene/Layer.h"

namespace engine {
class ControlButton;
class Ref;
class Sprite;
class Touch;
} // namespace engine
class DRScrollView;
class RectMenu;
class ScrawlTexture;

class BeeHomeLayer : public engine::Layer, public PickFlowerLayerDelegate, public ItemTouchDelegate {
public:
    static constexpr int kTouchPriority = 170;
    static constexpr int kCategoryTouchPriority = 120;
    static constexpr int kDecorationTouchPriority = 160;
    // Just ahead of the board, which swallows everything it is asked about.
    static constexpr int kItemMenuTouchPriority = kTouchPriority - 1;
    static constexpr int kColorCategory = 0;
    static constexpr int kDecorationCategory = 1;
    static constexpr int kTickTag = 8888;
    static constexpr int kPotBreathTag = 79971;
    static constexpr int kZStrip = 20;
    static constexpr int kZDecoration = 5;
    static constexpr int kZFlowerGame = 20;
    static constexpr int kZFlyingFlower = 100;
    static constexpr int kFlyingFlowers = 20;
    static constexpr uint8_t kLockedOpacity = 50;
    static constexpr engine::Color3B kLockedColor{166, 166, 166};

    BeeHomeLayer() = default;
    // Auto-released; nullptr when the layer cannot be made.
    static BeeHomeLayer* createHomeIndex(int homeIndex);
    bool initWithHomeIndex(int homeIndex);

    // Not owned; may be none.
    void setDelegate(BeeHomeLayerDelegate* delegate) { m_pDelegate = delegate; }

    // Paint colour of colour item n (1 to 13); black outside.
    static engine::Color3B paintColor(int number);
    // Name of item n of a category, e.g. "Work/color/3.png"; empty for an unknown category.
    static std::string itemName(int category, int number);
    static int itemCount(int category);

    void onPickFlowerGameDone(int potNumber, TargetFlowersType target) override;
    void itemTouchDidEnded(ItemBase* item, engine::Touch* touch) override;
    void itemTouchDidCancel(ItemBase* item, engine::Touch* touch) override;

    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch* touch) override;
    void onEnter() override;

    int getHomeIndex() const { return m_iHomeIndex; }
    int getCategory() const { return m_iCategory; }
    ScrawlTexture* getDrawBoard() const { return m_pDrawBoard; }
    DRScrollView* getItemScroll() const { return m_pItemScroll; }
    DRScrollView* getCategoryScroll() const { return m_pCategoryScroll; }
    RectMenu* getItemMenu() const { return m_pItemMenu; }
    engine::ControlButton* getNextButton() const { return m_pNextButton; }
    engine::Sprite* getHoneyPot() const { return m_pHoneyPot; }
    engine::Sprite* getCategoryStrip() const { return m_pCategoryStrip; }
    engine::Sprite* getItemStrip() const { return m_pItemStrip; }
    int getPotNumber() const { return m_iPotNumber; }
    // The middle of the hive as it shows now, in world points.
    engine::Vec2 getHiveCentre() const;

    // The steps a button press leads to, open for the scene and its tests.
    void _onCategoryDidSelect(engine::Ref* sender);
    void _onItemDidSelect(engine::Ref* sender);
    void _onNext(engine::Ref* sender);

private:
    void _initUI();
    void _initDrawBoard() {}
    void _initScrollView();
    void _initNextButton();
    void _loadCategoryData();
    void _loadItemData(int category);
    void _getItemIconNames(int category, std::vector<std::string>& names) const;
    void _onColorDidSelect(int number);
    void _onDecorationDidSelect(int number);
    void _createMovableItem(int number);
    void _jumpToFunScene(const std::string& key);
    void _loadPickFlowerLayer(int homeIndex);
    void _flowerAnimation(TargetFlowersType target);
    void _flowerEffect();
    void _beePotEffect();
    void _showHoneyPot();
    void _HoneyPotAnimation();
    void _gameDone();
    void _startUIAnimation();
    void _updateDrawBoard() {}
    // A touch location as a point of the paint texture.
    engine::Vec2 _onDrawBoard(const engine::Vec2& world) const;

    BeeHomeLayerDelegate* m_pDelegate = nullptr;
    int m_iHomeIndex = 0;
    int m_iCategory = kDecorationCategory;
    int m_iPotNumber = 0;
    // All below are descendants of this layer (released with it).
    ScrawlTexture* m_pDrawBoard = nullptr;
    // Per finger: where its stroke's next stamp goes.
    std::map<int, engine::Vec2> m_strokeNext;
    engine::Sprite* m_pBg = nullptr;
    engine::Sprite* m_pCategoryStrip = nullptr;
    engine::Sprite* m_pItemStrip = nullptr;
    DRScrollView* m_pCategoryScroll = nullptr;
    DRScrollView* m_pItemScroll = nullptr;
    RectMenu* m_pItemMenu = nullptr;
    engine::ControlButton* m_pNextButton = nullptr;
    engine::Sprite* m_pHoneyPot = nullptr;
    engine::Vec2 m_hiveOnBoard; // in the paint texture's own points
};
