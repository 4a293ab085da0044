/*
 * Builds the dress room and turns taps into either a dressed figure or a game to play. The panels
 * come first because the strips take their sizes from them, and the item strip must exist before
 * pieces are loaded into it. A category tap changes the current part and replaces the menu in the
 * item strip. A piece tap makes a key from the current part and the piece's tag; the item
 * manager's answer to that key decides between dressing the figure and leaving for a game.
 */
#include "Classes/Dress/DressLayer.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Classes/Component/RectMenu.h"
#include "Classes/Component/STActionManager.h"
#include "Classes/Reward/ItemManager.h"
#include "Classes/Scene/ButtonsLayer.h"
#include "Classes/Scene/GameController.h"
#include "Classes/util/DRScrollView.h"
#include "Classes/util/NodeHelper.h"
#include "Classes/util/STVisibleRect.h"
#include "Classes/util/SoundUtil.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/MenuItemSprite.h"

using namespaceST::STVisibleRect;

namespace {

constexpr float kPanelY = 384.0f;
constexpr float kCategoryX = 73.0f;
// Category button i (from 1) stands at this height in its strip.
constexpr float kCategoryY[DressModel::kPartCount] = {635.0f, 515.0f, 395.0f, 275.0f, 120.0f};
constexpr float kCategoryContentHeight = 768.0f;
constexpr float kPieceX = 53.0f;
constexpr float kPieceTop = 75.0f;

} // namespace

engine::Scene* DressLayer::scene()
{
    return wrapInScene(create());
}

DressLayer* DressLayer::create()
{
    return engine::createAutoreleased<DressLayer>();
}

bool DressLayer::init()
{
    if (!initWithBgFileName("Dress/bg.jpg")) {
        return false;
    }
    setTouchEnabled(false);

    m_pButtonsLayer = ButtonsLayer::addTo(this, this, kButtonsZOrder);

    const float ox = STVisibleRect::getDesignOffset().x;
    m_pCategoryPanel = engine::Sprite::createOrPlaceholder("Dress/ui_1.png");
    STVisibleRect::setPosition(m_pCategoryPanel, m_pCategoryPanel->getContentSize().width * 0.5f - ox, kPanelY);
    addChild(m_pCategoryPanel, 0);

    m_pItemPanel = engine::Sprite::createOrPlaceholder("Dress/ui_2.png");
    // One and a half widths plus 10 leaves a gap of 10 points between panels of equal width: at
    // 150 wide the first spans 0 to 150, and the second is centred on 235 and starts at 160, both
    // then shifted by the offset.
    STVisibleRect::setPosition(m_pItemPanel, m_pItemPanel->getContentSize().width * 1.5f + 10.0f - ox, kPanelY);
    addChild(m_pItemPanel, 0);

    m_pModel = DressModel::create("Dress/mifeng.png");
    // The room cannot do without the figure: the slide-in and the piece taps use it without a
    // check.
    if (m_pModel == nullptr) {
        engine::log("DressLayer::init==>no figure to dress");
        return false;
    }
    STVisibleRect::setPosition(m_pModel, kFigureStart.x, kFigureStart.y);
    addChild(m_pModel, kFigureZOrder);

    _initCategories();
    _initItemStrip();
    _loadDressItemData(m_eCurrentPart);
    return true;
}

void DressLayer::_initCategories()
{
    const engine::Size panel = m_pCategoryPanel->getContentSize();
    // Twenty points less than the panel and placed 10 up, the view keeps a margin of 10 at top and
    // bottom.
    m_pCategoryScroll = DRScrollView::create(engine::Size(panel.width, panel.height - 20.0f));
    m_pCategoryScroll->setDirection(engine::ScrollViewDirection::Vertical);
    m_pCategoryScroll->setPosition(engine::Vec2(15.0f, 10.0f));
    m_pCategoryScroll->setContainer(engine::Layer::create());
    m_pCategoryScroll->setContentSize(engine::Size(panel.width, kCategoryContentHeight));
    m_pCategoryScroll->setTouchEnabled(false);
    // The column is taller than its view; showing its top keeps the first button clear of the
    // bar's home button in the corner above it.
    m_pCategoryScroll->setContentOffset(m_pCategoryScroll->minContainerOffset());
    m_pCategoryPanel->addChild(m_pCategoryScroll);

    engine::Node* content = m_pCategoryScroll->getContainer();
    for (int i = 1; i <= DressModel::kPartCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Dress/anniu_%d.png", i);
        engine::NineSliceSprite* picture = engine::NineSliceSprite::create(name);
        engine::ControlButton* button = picture != nullptr ? engine::ControlButton::create(picture) : nullptr;
        if (button == nullptr) {
            engine::log("DressLayer::_initCategories==>no button %s", name);
            // Only this button is left out; the others keep their places and tags because both
            // come from i.
            continue;
        }
        button->setPreferredSize(picture->getOriginalSize());
        // Pictures count from 1 but tags are part values from 0: anniu_3.png gets tag 2, the body,
        // and stands at height 395.
        button->setTag(i - 1);
        button->addTargetWithActionForControlEvents(this, &DressLayer::_onCategoryItemDidSelect,
                                                    engine::ControlEvent::TouchUpInside);
        button->setPosition(engine::Vec2(kCategoryX, kCategoryY[i - 1]));
        content->addChild(button);
    }
}

void DressLayer::_initItemStrip()
{
    const engine::Size panel = m_pItemPanel->getContentSize();
    m_pItemScroll = DRScrollView::create(engine::Size(panel.width, panel.height - 20.0f));
    m_pItemScroll->setDirection(engine::ScrollViewDirection::Vertical);
    m_pItemScroll->setPosition(engine::Vec2(10.0f, 10.0f));
    m_pItemScroll->setTouchEnabled(true);
    m_pItemScroll->setTouchPriority(99);
    m_pItemPanel->addChild(m_pItemScroll);
    ButtonsLayer::keepBelowBar(m_pItemScroll);
}

void DressLayer::_loadDressItemData(DressModelPart part)
{
    const DressPartRow& row = DressModel::rowOf(part);
    std::vector<std::string> icons;
    DressModel::getDressItemIconNames(part, icons);

    std::vector<engine::MenuItem*> pieces;
    for (size_t k = 0; k < icons.size(); ++k) {
        // Tags count from 1 like the picture files, so a tap can turn the tag straight into a key.
        const int n = static_cast<int>(k) + 1;
        engine::MenuItemSprite* item = NodeHelper::menuItemSprite(icons[k].c_str());
        // Heights grow upwards, so piece 1 gets the greatest. With 15 wings at a spacing of 180
        // the first stands at 180 * 15 + 75 = 2775 and the last at 180 + 75 = 255.
        item->setPosition(
            engine::Vec2(kPieceX, row.spacing * static_cast<float>(row.pieces - static_cast<int>(k)) + kPieceTop));
        item->setTag(n);
        item->setTarget(this, &DressLayer::_onDressItemDidSelect);
        // The key is the name of the piece, not of its icon: Dress/chibang/3.png for
        // Dress/chibang/icon/3.png. A locked piece keeps its target, since tapping it is the way
        // to the game that awards it.
        if (!ItemManager::getInstance()->isItemUnlocked(DressModel::getDressItemName(part, n))) {
            // The item's own pictures take its fading and grey.
            item->setCascadeOpacityEnabled(true);
            item->setCascadeColorEnabled(true);
            item->setOpacity(kLockedOpacity);
            item->setColor(kLockedColor);
        }
        engine::log("lIconName = %s", icons[k].c_str());
        pieces.push_back(item);
    }

    RectMenu* menu = RectMenu::createWithArray(pieces);
    if (menu == nullptr) {
        engine::log("DressLayer::_loadDressItemData==>no menu for part %d", static_cast<int>(part));
        return;
    }
    menu->setPosition(engine::Vec2::zero());
    m_pItemMenu = menu;
    m_pItemScroll->setContainer(menu);
    // One spacing more than there are pieces leaves room above the first: for the wings 180 * 16 =
    // 2880, which is 105 above the centre of piece 1.
    m_pItemScroll->setContentSize(
        engine::Size(m_pItemPanel->getContentSize().width, row.spacing * static_cast<float>(row.pieces + 1)));
    // The smallest offset shows the top of the column, where piece 1 stands; the strip glides
    // there in one second.
    m_pItemScroll->setContentOffsetInDuration(m_pItemScroll->minContainerOffset(), 1.0f);
    SoundUtil::getInstance()->playEffect(kSound_46_pageturn);
}

void DressLayer::_onCategoryItemDidSelect(engine::Ref* sender)
{
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (button == nullptr) {
        return;
    }
    engine::log("_onCategoryItemDidSelect %d", button->getTag());
    // Checked before the cast, so that the current part is always one that has a row in the table.
    if (!DressModel::isPart(button->getTag())) {
        return;
    }
    // Must change along with the menu, because a piece's tag says only its number and the part is
    // read from here.
    m_eCurrentPart = static_cast<DressModelPart>(button->getTag());
    _loadDressItemData(m_eCurrentPart);
    SoundUtil::getInstance()->playEffect(kSound_31_rightflower);
}

void DressLayer::_onDressItemDidSelect(engine::Ref* sender)
{
    auto* item = dynamic_cast<engine::Node*>(sender);
    // Once a game has been asked for, pieces can no longer be tapped, not even to dress the
    // figure.
    if (item == nullptr || m_bLeaving) {
        return;
    }
    SoundUtil::getInstance()->playEffect(kSound_31_rightflower);
    // With the hat chosen and tag 4 the key is Dress/maozi/4.png.
    const std::string key = DressModel::getDressItemName(m_eCurrentPart, item->getTag());
    engine::log("_onDressItemDidSelect lKey = %s", key.c_str());
    if (ItemManager::getInstance()->isItemUnlocked(key)) {
        m_pModel->onDress(m_eCurrentPart, key);
        return;
    }
    _jumpToFunScene(key);
}

void DressLayer::_jumpToFunScene(const std::string& key)
{
    // A second tap during the fade must not start another game or change the request.
    m_bLeaving = true;
    GameController* controller = GameController::getInstance();
    // Stored before the scene change, so the game can already find the request when it is built.
    controller->requestKey = key;
    // lrand48 gives no negative numbers, so the remainder is 0 or 1: odd leads to the land game,
    // even to the river game.
    if (lrand48() % 2 == 1) {
        controller->enterLandGameScene();
    } else {
        controller->enterRiverGameScene();
    }
}

void DressLayer::onEnterTransitionDidFinish()
{
    GameLayerBase::onEnterTransitionDidFinish();
    // Started only now so that the slide is not lost behind the transition. It overshoots and
    // settles: from 1268 to 648, then back to 668, a net 600 points to the left.
    m_pModel->runAction(engine::Sequence::create({
        engine::MoveBy::create(1.5f, engine::Vec2(-620.0f, 0.0f)),
        engine::MoveBy::create(0.15f, engine::Vec2(20.0f, 0.0f)),
    }));
    STActionManager::runFloatAnimation(m_pModel, 2.0f);
    SoundUtil::getInstance()->playLoopEffect(kSound_27_beesound);
}

void DressLayer::onExit()
{
    GameLayerBase::onExit();
    // The loop is played by the shared sound object, not by this layer, so it would go on after
    // the layer has left.
    SoundUtil::getInstance()->stopLoopEffect(kSound_27_beesound);
}
