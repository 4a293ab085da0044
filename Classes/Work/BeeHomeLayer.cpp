/*
 * Lets the player paint and decorate a beehive, then turns flowers into a pot of honey and reports
 * the end. The hive, its paint and its decorations are all pixels of one drawing board, which
 * slides in when the layer is entered. Touches on the layer draw strokes, while the two strips
 * pick a colour or drop a decoration that is printed into the board on release. The next button
 * opens the flower game, whose result returns through onPickFlowerGameDone. From there timed
 * actions lead from flying flowers and a shaking hive to the pot, then to the delegate.
 */
#include "Classes/Work/BeeHomeLayer.h"

#include "Classes/Scene/ButtonsLayer.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "Classes/Component/MovableItem.h"
#include "Classes/Component/RectMenu.h"
#include "Classes/Component/STActionManager.h"
#include "Classes/Component/ScrawlTexture.h"
#include "Classes/Reward/ItemManager.h"
#include "Classes/Scene/GameController.h"
#include "Classes/util/DRScrollView.h"
#include "Classes/util/NodeHelper.h"
#include "Classes/util/RandomUtil.h"
#include "Classes/util/STVisibleRect.h"
#include "Classes/util/SoundUtil.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/MenuItemSprite.h"

using namespaceST::STVisibleRect;
using engine::Vec2;

namespace {

// One list the player can open: its button on the category strip and the pictures it offers,
// numbered from 1 to items inside folder.
struct CategoryRow {
    int index;
    const char* button;
    Vec2 buttonPosition; // in the category list
    const char* folder;
    int items;
    float rowSpacing;
};

// The 13 colour items have to match the size of kPaintColors, since an item's number picks both
// its picture and its paint.
constexpr std::array<CategoryRow, 2> kCategories = {{
    {BeeHomeLayer::kColorCategory, "Work/deco_1.png", {73.0f, 540.0f}, "Work/color", 13, 160.0f},
    {BeeHomeLayer::kDecorationCategory, "Work/deco_2.png", {73.0f, 400.0f}, "Work/extras", 27, 160.0f},
}};

// In the order of the numbered pictures: entry 0 is the paint of item 1.
constexpr std::array<engine::Color3B, 13> kPaintColors = {{
    {0, 222, 255},
    {42, 255, 0},
    {255, 222, 0},
    {255, 72, 0},
    {255, 0, 0},
    {255, 0, 168},
    {180, 0, 255},
    {30, 0, 255},
    {0, 186, 255},
    {220, 255, 26},
    {255, 255, 255},
    {255, 0, 54},
    {0, 0, 0},
}};

// The pictures of each flower kind, as the flower game shows them, by kind - kFlowerColorMeigui.
constexpr std::array<std::array<const char*, 4>, 6> kFlowerPictures = {{
    {"Work/meigui_1.png", "Work/meigui_2.png", "Work/meigui_3.png", "Work/meigui_4.png"},
    {"Work/baihe.png", "Work/baihe.png", "Work/baihe.png", "Work/baihe.png"},
    {"Work/zihua_1.png", "Work/zihua_2.png", "Work/zihua_3.png", "Work/zihua_4.png"},
    {"Work/lvhua_1.png", "Work/lvhua_2.png", "Work/lvhua_1.png", "Work/lvhua_2.png"},
    {"Work/tuhuang_1.png", "Work/tuhuang_2.png", "Work/tuhuang_1.png", "Work/tuhuang_2.png"},
    {"Work/lanse_1.png", "Work/lanse_2.png", "Work/lanse_3.png", "Work/lanse_1.png"},
}};

// The two kinds that fly into the hive, ten flowers each, by the flower game's target.
struct HoneyFlowersRow {
    TargetFlowersType target;
    FlowerColor first;
    FlowerColor second;
};

// A target with a single kind names it twice, so both halves of the flight show the same flower.
constexpr std::array<HoneyFlowersRow, 4> kHoneyFlowers = {{
    {kTargetFlowersMeiguiZihua, kFlowerColorZihua, kFlowerColorMeigui},
    {kTargetFlowersLvhua, kFlowerColorLvhua, kFlowerColorLvhua},
    {kTargetFlowersBaihe, kFlowerColorBaihe, kFlowerColorBaihe},
    {kTargetFlowersTuhuangLanse, kFlowerColorTuhuang, kFlowerColorLanse},
}};

// Background, board and next button share depth 0, so the order in which they are added decides
// which covers which.
constexpr int kZBackground = 0;
constexpr int kZDrawBoard = 0;
constexpr int kZNextButton = 0;
// Counted inside a strip, not among the layer's own children.
constexpr int kZScroll = 10;
constexpr int kZHoneyPot = 20;
// In the background picture's own coordinates, so it can be converted only once the background is
// placed and scaled.
const Vec2 kHiveOnBackground(662.0f, 386.0f);
const Vec2 kTickPosition(50.0f, 50.0f);
constexpr float kItemX = 53.0f;
constexpr float kItemRowOffset = 75.0f;
constexpr float kListScrollSeconds = 1.0f;
// Tied to the slide in _startUIAnimation: -1400 + 100 = -1300 brings the board back to exactly
// where it was laid out.
constexpr float kDrawBoardAside = 1300.0f;
// Every number from first to last is one swing and also its width, so 5 to 44 makes 40 swings, 4
// seconds at kShakeStep.
constexpr int kShakeFirst = 5;
constexpr int kShakeLast = 44;
constexpr float kShakeStep = 0.1f;
// Longer than the 0.75 seconds the pot spends scaling, so _HoneyPotAnimation reads a scale that
// has settled.
constexpr float kPotToDone = 1.0f;

const char* const kPen = "UI/solid_32.png";
const char* const kTick = "Work/gou.png";
const char* const kPageTurnSound = "Sounds/46_pageturn.m4a";
const char* const kColorSound = "Sounds/28_colorpick.mp3";
const char* const kDecorationSound = "Sounds/42_decoration.mp3";
const char* const kFlowerSound = "Sounds/31_rightflower.mp3";
const char* const kShakeSound = "Sounds/39_shakepot.mp3";
const char* const kPotSound = "Sounds/33_showpot.mp3";

// Colour weighted by the hive's alpha, which itself never changes.
const engine::BlendFunc kOnlyWhereOpaque{GL_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true};

// Gives null for an unknown category, which the callers use as their test of a tag or argument.
const CategoryRow* categoryRow(int category)
{
    for (const CategoryRow& row : kCategories) {
        if (row.index == category) {
            return &row;
        }
    }
    return nullptr;
}

void play(const char* file)
{
    SoundUtil::getInstance()->playSound(file);
}

// Gives null, with a log line, when the picture is missing, so callers have to check. The
// preferred size keeps the button as large as its picture.
engine::ControlButton* pictureButton(const char* picture)
{
    engine::NineSliceSprite* background = engine::NineSliceSprite::create(picture);
    if (background == nullptr) {
        engine::log("BeeHomeLayer: no picture %s for a button", picture);
        return nullptr;
    }
    engine::ControlButton* button = engine::ControlButton::create(background);
    if (button != nullptr) {
        button->setPreferredSize(background->getContentSize());
    }
    return button;
}

} // namespace

// A layer that fails either init step is deleted directly, as it has not been handed to the
// autorelease pool yet. A finished one is autoreleased, so the caller has to add it to a parent or
// retain it to keep it.
BeeHomeLayer* BeeHomeLayer::createHomeIndex(int homeIndex)
{
    auto* layer = new BeeHomeLayer();
    if (!layer->init() || !layer->initWithHomeIndex(homeIndex)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

engine::Color3B BeeHomeLayer::paintColor(int number)
{
    // Numbers start at 1: 4 reads entry 3, which is {255, 72, 0}, while 0 or 14 falls outside the
    // table and gives black.
    if (number < 1 || number > static_cast<int>(kPaintColors.size())) {
        return engine::Color3B::black();
    }
    return kPaintColors[static_cast<size_t>(number - 1)];
}

// The result is both the picture's path and the key for ItemManager, so renaming a folder changes
// the unlock keys too. The colour category with number 3 gives Work/color/3.png. An unknown
// category gives an empty string; number is not checked against the row's count.
std::string BeeHomeLayer::itemName(int category, int number)
{
    const CategoryRow* row = categoryRow(category);
    if (row == nullptr) {
        return {};
    }
    char name[64];
    std::snprintf(name, sizeof name, "%s/%d.png", row->folder, number);
    return name;
}

int BeeHomeLayer::itemCount(int category)
{
    // An unknown category counts as empty, so a loop over its items does not run.
    const CategoryRow* row = categoryRow(category);
    return row != nullptr ? row->items : 0;
}

bool BeeHomeLayer::initWithHomeIndex(int homeIndex)
{
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    // Set before _initUI, which picks the hive's picture by it. _initUI in turn has to come before
    // _initScrollView, which measures and fills the strips made there.
    m_iHomeIndex = homeIndex;
    engine::log("initWithHomeIndex = %d", homeIndex);
    _initUI();
    _initDrawBoard();
    _initScrollView();
    _initNextButton();
    return m_pDrawBoard != nullptr && m_pItemScroll != nullptr;
}

void BeeHomeLayer::_initUI()
{
    const Vec2 centre = STVisibleRect::getDesignCeneter();
    const Vec2 offset = STVisibleRect::getDesignOffset();
    m_pBg = engine::Sprite::createOrPlaceholder("Work/bg_2.jpg");
    // Stays invisible until onEnter starts the fade.
    m_pBg->setOpacity(0);
    STVisibleRect::setPosition(m_pBg, centre.x, centre.y);
    m_pBg->setScale(STVisibleRect::getRealDesignScale());
    addChild(m_pBg, kZBackground);

    char hivePicture[32];
    std::snprintf(hivePicture, sizeof hivePicture, "Work/da_%d.png", m_iHomeIndex);
    engine::Sprite* hive = engine::Sprite::createOrPlaceholder(hivePicture);

    const engine::Size size = getContentSize();
    // As large as the layer and centred on it below, so a point has the same coordinates on both
    // until the board is moved aside.
    m_pDrawBoard = ScrawlTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (m_pDrawBoard == nullptr) {
        return;
    }
    m_pDrawBoard->setPosition(Vec2(size.width / 2.0f, size.height / 2.0f));
    // Over empty pixels, where alpha is 0, the pen adds no colour, so strokes end at the hive's
    // outline.
    m_pDrawBoard->setPenBrushBlendFunc(kOnlyWhereOpaque);
    m_pDrawBoard->setUpPen(kBrushTypeBrush, kPen, 0.5f);
    m_pDrawBoard->setPenSize(1.0f);
    m_pDrawBoard->setPenOpacity(8);
    // Painting stays off until a colour has been picked.
    m_pDrawBoard->setAllowPaint(false);

    // Goes through world space because the point is given on the scaled background, while the hive
    // is printed in the unscaled coordinates of the layer.
    hive->setPosition(convertToNodeSpace(m_pBg->convertToWorldSpace(kHiveOnBackground)) - Vec2(offset.x, 0.0f));
    addChild(m_pDrawBoard, kZDrawBoard);
    // Kept in board coordinates, so getHiveCentre can follow the board wherever it slides or
    // shakes.
    m_hiveOnBoard = hive->getPosition();
    // Has to come before any stroke or decoration, because the hive's alpha is what lets them
    // show.
    m_pDrawBoard->paintTexture(hive);
    m_pDrawBoard->setPositionX(m_pDrawBoard->getPositionX() + kDrawBoardAside);
    // The texture keeps its pixels across the background: the hive exists only as those pixels,
    // and a drawing context lost on the way would otherwise take the hive and its paint with it.

    m_pCategoryStrip = engine::Sprite::createOrPlaceholder("Dress/ui_1.png");
    const float categoryWidth = m_pCategoryStrip->getContentSize().width;
    // Half its width from the left edge, so the strip touches that edge.
    STVisibleRect::setPosition(m_pCategoryStrip, categoryWidth * 0.5f - offset.x, centre.y);
    addChild(m_pCategoryStrip, kZStrip);
    m_pItemStrip = engine::Sprite::createOrPlaceholder("Dress/ui_2.png");
    const float itemWidth = m_pItemStrip->getContentSize().width;
    // Leaves one item strip's width plus 10 free on the left for the category strip: a width of
    // 150 puts the centre at 235 and the left side at 160.
    STVisibleRect::setPosition(m_pItemStrip, itemWidth * 1.5f + 10.0f - offset.x, centre.y);
    addChild(m_pItemStrip, kZStrip);
}

void BeeHomeLayer::_initScrollView()
{
    const engine::Size categorySize = m_pCategoryStrip->getContentSize();
    m_pCategoryScroll = DRScrollView::create(categorySize);
    m_pCategoryScroll->setDirection(engine::ScrollViewDirection::Vertical);
    m_pCategoryScroll->setPosition(Vec2(15.0f, 10.0f));
    _loadCategoryData();
    m_pCategoryScroll->setViewSize(engine::Size(categorySize.width, categorySize.height - 20.0f));
    m_pCategoryScroll->setContentSize(engine::Size(categorySize.width, 768.0f));
    // The category list stands still; its buttons take their touches themselves, at their own
    // priority.
    m_pCategoryScroll->setTouchEnabled(false);
    m_pCategoryStrip->addChild(m_pCategoryScroll, kZScroll);

    const engine::Size itemSize = m_pItemStrip->getContentSize();
    m_pItemScroll = DRScrollView::create(itemSize);
    m_pItemScroll->setDirection(engine::ScrollViewDirection::Vertical);
    m_pItemScroll->setPosition(Vec2(10.0f, 10.0f));
    m_pItemScroll->setViewSize(engine::Size(itemSize.width, itemSize.height - 20.0f));
    m_pItemScroll->setTouchEnabled(true);
    m_pItemScroll->setTouchPriority(kCategoryTouchPriority);
    m_pItemStrip->addChild(m_pItemScroll, kZScroll);
    ButtonsLayer::keepBelowBar(m_pItemScroll);
    // Fills the list without setting m_iCategory, so that member has to start as the decoration
    // category, or the first taps would be read as items of another list.
    _loadItemData(kDecorationCategory);
}

void BeeHomeLayer::_initNextButton()
{
    m_pNextButton = pictureButton("UI/btn_next.png");
    if (m_pNextButton == nullptr) {
        return;
    }
    m_pNextButton->addTargetWithActionForControlEvents(
        this, static_cast<void (BeeHomeLayer::*)(engine::Ref*)>(&BeeHomeLayer::_onNext),
        engine::ControlEvent::TouchUpInside);
    addChild(m_pNextButton, kZNextButton);
    STVisibleRect::setPosition(m_pNextButton, STVisibleRect::getRealDesignSize().width - 60.0f, 706.0f, false, false,
                               true);
}

void BeeHomeLayer::onEnter()
{
    engine::Layer::onEnter();
    _startUIAnimation();
}

void BeeHomeLayer::_startUIAnimation()
{
    m_pBg->runAction(engine::FadeIn::create(0.5f));
    if (m_pDrawBoard != nullptr) {
        // Overshoots by 100 and swings back. Both moves are relative, so they end in the right
        // place only when started from the position kDrawBoardAside gives.
        m_pDrawBoard->runAction(engine::Sequence::create({
            engine::MoveBy::create(0.55f, Vec2(-1400.0f, 0.0f)),
            engine::MoveBy::create(0.12f, Vec2(100.0f, 0.0f)),
        }));
    }
}

// ---- the strips ----

engine::Vec2 BeeHomeLayer::getHiveCentre() const
{
    // In world coordinates; without a board the answer is zero.
    return m_pDrawBoard != nullptr ? m_pDrawBoard->convertToWorldSpace(m_hiveOnBoard) : Vec2::zero();
}

void BeeHomeLayer::_loadCategoryData()
{
    engine::Layer* list = engine::Layer::create();
    for (const CategoryRow& row : kCategories) {
        engine::ControlButton* button = pictureButton(row.button);
        if (button == nullptr) {
            continue;
        }
        button->setPosition(row.buttonPosition);
        // The tag carries the category to _onCategoryDidSelect, so it has to be an index that
        // categoryRow knows.
        button->setTag(row.index);
        button->setTouchPriority(kCategoryTouchPriority);
        button->addTargetWithActionForControlEvents(
            this, static_cast<void (BeeHomeLayer::*)(engine::Ref*)>(&BeeHomeLayer::_onCategoryDidSelect),
            engine::ControlEvent::TouchUpInside);
        list->addChild(button);
    }
    m_pCategoryScroll->setContainer(list);
}

void BeeHomeLayer::_onCategoryDidSelect(engine::Ref* sender)
{
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (button == nullptr || categoryRow(button->getTag()) == nullptr) {
        return;
    }
    // Item taps are interpreted by this member, so it has to change together with the list on
    // show.
    m_iCategory = button->getTag();
    _loadItemData(m_iCategory);
}

void BeeHomeLayer::_getItemIconNames(int category, std::vector<std::string>& names) const
{
    for (int n = 1; n <= itemCount(category); ++n) {
        names.push_back(itemName(category, n));
    }
}

// Replaces the item list by a new menu for the category, with locked items dimmed, and scrolls it
// into place. It does nothing until the item scroll exists, or once onPickFlowerGameDone has
// cleared it.
void BeeHomeLayer::_loadItemData(int category)
{
    const CategoryRow* row = categoryRow(category);
    if (row == nullptr || m_pItemScroll == nullptr) {
        return;
    }
    std::vector<std::string> names;
    _getItemIconNames(category, names);
    const int count = static_cast<int>(names.size());
    std::vector<engine::MenuItem*> items;
    for (int k = 0; k < count; ++k) {
        engine::MenuItemSprite* item = NodeHelper::menuItemSprite(names[static_cast<size_t>(k)].c_str());
        // Rows are counted from the bottom, so the first item lies highest: with 13 items and a
        // spacing of 160 it gets 160 * 13 + 75 = 2155, the last one 235.
        item->setPosition(Vec2(kItemX, row->rowSpacing * static_cast<float>(count - k) + kItemRowOffset));
        // Tags are the 1-based numbers that itemName and paintColor expect.
        item->setTag(k + 1);
        item->setCallback([this](engine::Ref* sender) { _onItemDidSelect(sender); });
        // A locked item is only dimmed, not disabled: its tap still has to arrive, since
        // _onItemDidSelect answers it with a game scene.
        if (!ItemManager::getInstance()->isItemUnlocked(names[static_cast<size_t>(k)])) {
            item->setCascadeOpacityEnabled(true);
            item->setCascadeColorEnabled(true);
            item->setOpacity(kLockedOpacity);
            item->setColor(kLockedColor);
        }
        items.push_back(item);
    }
    m_pItemMenu = RectMenu::createWithArray(items);
    if (m_pItemMenu == nullptr) {
        return;
    }
    m_pItemMenu->setPosition(Vec2::zero());
    m_pItemMenu->setTouchPriority(kItemMenuTouchPriority);
    m_pItemScroll->setContainer(m_pItemMenu);
    // Two spacings more than the items need, which leaves room above the first and below the last:
    // 160 * 15 = 2400 for 13 items.
    m_pItemScroll->setContentSize(
        engine::Size(m_pItemStrip->getContentSize().width, row->rowSpacing * static_cast<float>(count + 2)));
    m_pItemScroll->setContentOffsetInDuration(m_pItemScroll->minContainerOffset(), kListScrollSeconds);
    play(kPageTurnSound);
}

void BeeHomeLayer::_onItemDidSelect(engine::Ref* sender)
{
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (item == nullptr) {
        return;
    }
    const int number = item->getTag();
    const std::string key = itemName(m_iCategory, number);
    engine::log("_onDressItemDidSelect lKey = %s", key.c_str());
    // Tested at the tap, not remembered from when the list was built, so an item unlocked since
    // then works at once.
    if (!ItemManager::getInstance()->isItemUnlocked(key)) {
        _jumpToFunScene(key);
        return;
    }
    if (m_iCategory == kColorCategory) {
        _onColorDidSelect(number);
    } else if (m_iCategory == kDecorationCategory) {
        _onDecorationDidSelect(number);
    }
}

void BeeHomeLayer::_jumpToFunScene(const std::string& key)
{
    GameController* controller = GameController::getInstance();
    // Stored before the scene changes, so the wanted item is already known when the game starts.
    // Which of the two games it is, is drawn at random.
    controller->requestKey = key;
    if (RandomUtil::between(0, 1) == 1) {
        controller->enterLandGameScene();
    } else {
        controller->enterRiverGameScene();
    }
}

void BeeHomeLayer::_onColorDidSelect(int number)
{
    play(kColorSound);
    m_pDrawBoard->setAllowPaint(true);
    m_pDrawBoard->setPenColor(paintColor(number));
    // Visits all entries, clearing the old tick wherever it is and ticking the chosen one.
    // Removing first also keeps a second tap on the same colour from stacking two ticks.
    for (engine::Node* entry : m_pItemMenu->getChildren()) {
        if (entry->getChildByTag(kTickTag) != nullptr) {
            entry->removeChildByTag(kTickTag);
        }
        if (entry->getTag() == number) {
            NodeHelper::AddSprite(kTick, entry, 0, kTickTag);
            if (engine::Node* tick = entry->getChildByTag(kTickTag)) {
                tick->setPosition(kTickPosition);
            }
        }
    }
}

void BeeHomeLayer::_onDecorationDidSelect(int number)
{
    play(kDecorationSound);
    // Keeps a finger that misses the new decoration from drawing with the last colour.
    m_pDrawBoard->setAllowPaint(false);
    _createMovableItem(number);
}

void BeeHomeLayer::_createMovableItem(int number)
{
    MovableItem* sticker = MovableItem::create(itemName(kDecorationCategory, number));
    if (sticker == nullptr) {
        engine::log("BeeHomeLayer::_createMovableItem: no decoration %d", number);
        return;
    }
    // The layer has to hear the release, because that is when the decoration is printed.
    sticker->addItemTouchDelegate(this);
    sticker->setTouchPriority(kDecorationTouchPriority);
    sticker->setTouchable(true);
    // Scattered by up to 50 each way around (600, 400), so that several decorations in a row do
    // not hide one another.
    STVisibleRect::setPosition(sticker, 600.0f + static_cast<float>(RandomUtil::between(-50, 50)),
                               400.0f + static_cast<float>(RandomUtil::between(-50, 50)));
    addChild(sticker, kZDecoration);
    sticker->runAction(engine::RotateBy::create(0.35f, 360.0f));
}

void BeeHomeLayer::itemTouchDidEnded(ItemBase* item, engine::Touch* /*touch*/)
{
    // Without a parent there is no position to convert, as with an item that has already been
    // printed and removed.
    if (item == nullptr || item->getParent() == nullptr) {
        return;
    }
    // Printed where it lies over the hive, then it exists only as pixels of the hive.
    item->setBlendFunc(kOnlyWhereOpaque);
    // Converted while the item still has its parent, and before printing, because paintTexture
    // draws it at the position it holds.
    item->setPosition(_onDrawBoard(item->getParent()->convertToWorldSpace(item->getPosition())));
    m_pDrawBoard->paintTexture(item);
    // Comes last, since the removal may free the item.
    item->removeFromParent();
}

void BeeHomeLayer::itemTouchDidCancel(ItemBase* item, engine::Touch* touch)
{
    // An interrupted drag prints the decoration too, so it does not stay behind as a loose sprite.
    itemTouchDidEnded(item, touch);
}

// ---- painting ----

Vec2 BeeHomeLayer::_onDrawBoard(const Vec2& world) const
{
    return m_pDrawBoard->convertToNodeSpace(world);
}

bool BeeHomeLayer::touchBegan(engine::Touch* touch)
{
    if (m_pDrawBoard != nullptr) {
        const Vec2 at = _onDrawBoard(touch->getLocation());
        // Start and end are the same point, so a mere tap already leaves a mark. The returned
        // point is kept by touch id, which lets several fingers draw separate strokes.
        m_strokeNext[touch->getId()] = m_pDrawBoard->paint(at, at);
    }
    return true;
}

void BeeHomeLayer::touchMoved(engine::Touch* touch)
{
    if (m_pDrawBoard == nullptr) {
        return;
    }
    // Each finger's stroke goes on from where its next stamp is due, not from its last move.
    auto stroke = m_strokeNext.find(touch->getId());
    // A touch with no stored point starts from its previous location instead.
    const Vec2 from = stroke != m_strokeNext.end() ? stroke->second : _onDrawBoard(touch->getPreviousLocation());
    m_strokeNext[touch->getId()] = m_pDrawBoard->paint(from, _onDrawBoard(touch->getLocation()));
}

void BeeHomeLayer::touchEnded(engine::Touch* touch)
{
    // Ids can be used again by later touches, which must not continue this stroke.
    m_strokeNext.erase(touch->getId());
}

void BeeHomeLayer::touchCancelled(engine::Touch* touch)
{
    m_strokeNext.erase(touch->getId());
}

// ---- the flowers and the honey ----

void BeeHomeLayer::_onNext(engine::Ref* /*sender*/)
{
    // Hidden before the game opens, so that a second tap cannot open another one.
    m_pNextButton->setVisible(false);
    _loadPickFlowerLayer(m_iHomeIndex);
}

void BeeHomeLayer::_loadPickFlowerLayer(int homeIndex)
{
    PickFlowerLayer* game = PickFlowerLayer::createWithHomeIndex(homeIndex);
    if (game == nullptr) {
        engine::log("BeeHomeLayer::_loadPickFlowerLayer: the flower game cannot be made");
        return;
    }
    // Without the delegate the result would never reach onPickFlowerGameDone and the honey would
    // not start.
    game->setDelegate(this);
    addChild(game, kZFlowerGame);
}

void BeeHomeLayer::onPickFlowerGameDone(int potNumber, TargetFlowersType target)
{
    engine::log("onPickFlowerGameDone = %d", potNumber);
    // Kept for _showHoneyPot, which runs only after the shaking and chooses the picture by it.
    m_iPotNumber = potNumber;
    if (m_pCategoryStrip != nullptr) {
        m_pCategoryStrip->removeFromParent();
        m_pCategoryStrip = nullptr;
        // The scroll hangs under the strip and goes with it, so its pointer is cleared too. The
        // same holds for the item strip, its scroll and its menu.
        m_pCategoryScroll = nullptr;
    }
    if (m_pItemStrip != nullptr) {
        m_pItemStrip->removeFromParent();
        m_pItemStrip = nullptr;
        m_pItemScroll = nullptr;
        m_pItemMenu = nullptr;
    }
    _flowerAnimation(target);
}

void BeeHomeLayer::_flowerAnimation(TargetFlowersType target)
{
    const HoneyFlowersRow* row = nullptr;
    for (const HoneyFlowersRow& candidate : kHoneyFlowers) {
        if (candidate.target == target) {
            row = &candidate;
        }
    }
    if (row == nullptr) {
        engine::log("BeeHomeLayer::_flowerAnimation: unknown flower target %d", static_cast<int>(target));
        // An unknown target still gets flowers, so the chain goes on to the pot and the final
        // report.
        row = &kHoneyFlowers[0];
    }
    // Flowers head for the middle of the board, read before the shaking starts to move it.
    const Vec2 hive = m_pDrawBoard->getPosition();
    for (int n = 1; n <= kFlyingFlowers; ++n) {
        // The first half of the flowers takes the first kind, the rest the second. Subtracting
        // kFlowerColorMeigui turns the kind into a row of kFlowerPictures.
        const int kind = (n <= kFlyingFlowers / 2 ? row->first : row->second) - kFlowerColorMeigui;
        // Each row has four entries, with pictures repeated where a kind has fewer, so 0 to 3 fits
        // them all.
        const int picture = RandomUtil::between(0, 3);
        engine::log("%d, %d", kind, picture);
        engine::Sprite* flower = engine::Sprite::createOrPlaceholder(
            kFlowerPictures[static_cast<size_t>(kind)][static_cast<size_t>(picture)]);
        flower->setOpacity(0);
        const float a = static_cast<float>(RandomUtil::between(-1200, 1200));
        const float b = static_cast<float>(RandomUtil::between(-1200, 1200));
        flower->setPosition(hive + Vec2(a, b));
        addChild(flower, kZFlyingFlower);
        const float c = static_cast<float>(RandomUtil::between(-80, 80));
        const float d = static_cast<float>(RandomUtil::between(-80, 80));
        // Makes the flowers arrive one after another: flower 1 flies for 0.2 + 0.75 = 0.95
        // seconds, flower 10 for 2.75. The fade is 0.4 seconds shorter, so each is fully visible
        // before it lands.
        const float step = 0.2f * static_cast<float>(n);
        flower->runAction(engine::Sequence::create({
            engine::Spawn::create({
                engine::FadeIn::create(step + 0.35f),
                engine::MoveTo::create(step + 0.75f, hive + Vec2(c, d)),
            }),
            engine::CallFunc::create([this] { _flowerEffect(); }),
            engine::ScaleTo::create(0.35f, 0.0f),
            engine::RemoveSelf::create(),
        }));
    }

    // The hive shakes wider and wider, a sound at every swing to the right, then the pot.
    std::vector<engine::FiniteTimeAction*> shake;
    // Odd numbers swing right and even ones left: +5, -6, +7 and so on up to -44, with 20 sounds
    // in all.
    for (int i = kShakeFirst; i <= kShakeLast; ++i) {
        const bool right = i % 2 == 1;
        shake.push_back(engine::MoveBy::create(kShakeStep, Vec2(right ? i : -i, 0.0f)));
        if (right) {
            shake.push_back(engine::CallFunc::create([this] { _beePotEffect(); }));
        }
    }
    // The pot hangs on the end of the shaking, not on the flowers, which run their own actions.
    shake.push_back(engine::CallFunc::create([this] { _showHoneyPot(); }));
    m_pDrawBoard->runAction(engine::Sequence::create(shake));
}

void BeeHomeLayer::_flowerEffect()
{
    play(kFlowerSound);
}

void BeeHomeLayer::_beePotEffect()
{
    play(kShakeSound);
}

void BeeHomeLayer::_showHoneyPot()
{
    engine::log("_showHoneyPot = %d", m_iPotNumber);
    char picture[32];
    std::snprintf(picture, sizeof picture, "Work/fengmi_%d.png", m_iPotNumber);
    m_pHoneyPot = engine::Sprite::createOrPlaceholder(picture);
    const Vec2 centre = STVisibleRect::getDesignCeneter();
    STVisibleRect::setPosition(m_pHoneyPot, centre.x, centre.y);
    m_pHoneyPot->setOpacity(0);
    addChild(m_pHoneyPot, kZHoneyPot);
    // From a scale of 1 the pot grows to 1.2 and then holds, as scaling by 1.0 changes nothing.
    // The fade runs beside it as an action of its own.
    m_pHoneyPot->runAction(engine::Sequence::create({
        engine::ScaleBy::create(0.5f, 1.2f),
        engine::ScaleBy::create(0.25f, 1.0f),
    }));
    m_pHoneyPot->runAction(engine::FadeIn::create(0.1f));
    STActionManager::starInNode(m_pHoneyPot, 1);
    play(kPotSound);
    scheduleOnce([this](float) { _HoneyPotAnimation(); }, kPotToDone, "BeeHomeLayer::_HoneyPotAnimation");
}

void BeeHomeLayer::_HoneyPotAnimation()
{
    // The tag marks a pot that is already breathing, so a second call does not add another breath
    // on top.
    if (m_pHoneyPot != nullptr && m_pHoneyPot->getActionByTag(kPotBreathTag) == nullptr) {
        // The breath swings around the scale the pot has now: 1.2 gives 1.32 and 1.08, in rounds
        // of 6 seconds.
        const float scale = m_pHoneyPot->getScale();
        engine::Action* breath = engine::Repeat::create(engine::Sequence::create({
                                                            engine::ScaleTo::create(3.0f, scale * 1.1f),
                                                            engine::ScaleTo::create(3.0f, scale * 0.9f),
                                                        }),
                                                        0xFFFFFFFEu);
        breath->setTag(kPotBreathTag);
        m_pHoneyPot->runAction(breath);
        STActionManager::runFloatAnimation(m_pHoneyPot, 2.0f);
    }
    // Reports even without a pot, and does not wait for the breath, whose huge repeat count
    // outlasts any game.
    _gameDone();
}

void BeeHomeLayer::_gameDone()
{
    // The delegate is optional. The call is the last step, so nothing here depends on the layer if
    // the listener removes it.
    if (m_pDelegate != nullptr) {
        m_pDelegate->onBeeHomeGameDone(m_iHomeIndex);
    }
}
