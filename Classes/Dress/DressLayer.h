// The dress room: five category buttons on the left, beside them a scrolling column of the
// chosen category's fifteen pieces, and the bee figure on the right. A won piece goes on the bee
// with a tap; a piece not yet won shows faded and grey and leads to a hopping game that awards it.
#pragma once

#include <string>

#include "Classes/Dress/DressModel.h"
#include "Classes/Scene/CameraShareDelegate.h"
#include "Classes/Scene/GameLayerBase.h"

class ButtonsLayer;
class DRScrollView;
class RectMenu;

namespace engine {
class Ref;
class Scene;
class Sprite;
} // namespace engine

class DressLayer : public GameLayerBase, public CameraShareDelegate {
public:
    static constexpr int kButtonsZOrder = 4;
    static constexpr int kFigureZOrder = 1;
    static constexpr unsigned char kLockedOpacity = 50;
    static constexpr engine::Color3B kLockedColor{166, 166, 166};
    // The figure waits off the right edge and slides 600 points in.
    static constexpr engine::Vec2 kFigureStart{1268.0f, 432.0f};

    static engine::Scene* scene();
    static DressLayer* create();
    bool init();

    void _onCategoryItemDidSelect(engine::Ref* sender);
    void _onDressItemDidSelect(engine::Ref* sender);
    // Stores the piece as the one the hopping game must award and leaves for one of the two.
    void _jumpToFunScene(const std::string& key);
    bool touchBegan(engine::Touch* touch) override { return false; }

    void onEnterTransitionDidFinish() override;
    void onExit() override;

    DressModel* getFigure() const { return m_pModel; }
    DressModelPart getCurrentPart() const { return m_eCurrentPart; }
    DRScrollView* getCategoryStrip() const { return m_pCategoryScroll; }
    DRScrollView* getItemStrip() const { return m_pItemScroll; }
    RectMenu* getItemMenu() const { return m_pItemMenu; }
    engine::Sprite* getCategoryPanel() const { return m_pCategoryPanel; }
    engine::Sprite* getItemPanel() const { return m_pItemPanel; }

private:
    void _initCategories();
    void _initItemStrip();
    void _loadDressItemData(DressModelPart part);

    // Children of this layer (the strips and the menu further down).
    ButtonsLayer* m_pButtonsLayer = nullptr;
    engine::Sprite* m_pCategoryPanel = nullptr;
    engine::Sprite* m_pItemPanel = nullptr;
    DRScrollView* m_pCategoryScroll = nullptr;
    DRScrollView* m_pItemScroll = nullptr;
    RectMenu* m_pItemMenu = nullptr;
    DressModel* m_pModel = nullptr;
    DressModelPart m_eCurrentPart = kDressModelPartWings;
    bool m_bLeaving = false;
};
