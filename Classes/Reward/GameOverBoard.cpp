/*
 * Builds the board's shade, picture and buttons up front at zero size, then brings them in on a
 * timer once the board has a parent. showInNode attaches the layer and schedules the entrance, the
 * entrance starts the stars and schedules the gift, and a button press takes the board down before
 * the delegate hears the tag. Stars and gift are children of the board picture, so they move and
 * scale with it, while the buttons sit in a separate layer that runs its own copy of the same pop.
 * The menu stays disabled until the entrance begins.
 */
#include "Classes/Reward/GameOverBoard.h"

#include <cmath>

#include "Classes/Component/STActionManager.h"
#include "Classes/Reward/GameOverBoardDelegate.h"
#include "Classes/Reward/ItemManager.h"
#include "Classes/util/NodeHelper.h"
#include "Classes/util/STVisibleRect.h"
#include "Classes/util/SoundUtil.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/actions/OrbitCamera.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"

using namespaceST::STVisibleRect;

namespace {

constexpr const char* kBoardFile = "Fun/gameover_bg.png";
constexpr const char* kPlayAgainFile = "Fun/gameover_reset.png";
constexpr const char* kNextFile = "Fun/gameover_next.png";
constexpr const char* kStarFile = "Fun/gameover_star.png";
constexpr const char* kRewardSound = "Sounds/40_reward.mp3";
constexpr const char* kSparkleSound = "Sounds/31_rightflower.mp3";
constexpr const char* kEntranceKey = "GameOverBoard::entrance";
constexpr const char* kGiftKey = "GameOverBoard::gift";

// Opacity runs from 0 to 255, so 100 leaves the scene beneath visible under roughly 39 percent
// black.
constexpr uint8_t kShadeOpacity = 100;
constexpr float kShadeSeconds = 0.35f;
constexpr float kBoardRaise = 100.0f;

// Button centres on the board picture's lower edge, in its own points.
const engine::Vec2 kPlayAgainOnBoard(180, 0);
const engine::Vec2 kNextOnBoard(465, 0);

struct StarPlace {
    float x;
    float y;
    float rotation;
};

// Positions are in the board picture's points, because the stars are added to that sprite. The
// rotation is both the starting and the resting angle, since a full turn brings a star back to it.
constexpr StarPlace kStars[GameOverBoard::kStarCount] = {
    {201, 400, -15},
    {323, 450, 0},
    {440, 400, 15},
};

// Equal to the grow time, so each star starts as the one before it reaches full size: starts at 0,
// 0.75 and 1.5 seconds, sparkles at 0.75, 1.5 and 2.25.
constexpr float kStarInterval = 0.75f;
constexpr float kStarGrowSeconds = 0.75f;
constexpr float kStarSettleSeconds = 0.15f;

const engine::Vec2 kGiftOnBoard(325, 132);
constexpr float kGiftAfter = 2.0f;
constexpr float kGiftScale = 0.75f;
constexpr float kGiftGrowSeconds = 0.75f;
// Two full turns about the vertical axis.
constexpr float kGiftTurnSeconds = 2.0f;
constexpr float kGiftTurnDegrees = -720.0f;

} // namespace

GameOverBoard* GameOverBoard::createWithRewardItemName(const std::string& name)
{
    return engine::createAutoreleased<GameOverBoard>(name);
}

// The touch settings are made here, but the board blocks the activity only once showInNode has put
// it on stage. The reward name is only stored; its picture is not loaded until the gift is due.
bool GameOverBoard::init(const std::string& name)
{
    if (!Layer::init()) {
        return false;
    }
    m_sRewardName = name;
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    _initUI();
    return true;
}

// The order matters: the board must be placed before the buttons, which take their positions from
// it, and both are shrunk last.
void GameOverBoard::_initUI()
{
    m_pShade = engine::LayerColor::create(engine::Color4B{0, 0, 0, 0});
    addChild(m_pShade);
    m_pShade->runAction(engine::FadeTo::create(kShadeSeconds, kShadeOpacity));

    m_pBoard = engine::Sprite::createOrPlaceholder(kBoardFile);
    engine::Vec2 centre = STVisibleRect::getDesignCeneter();
    STVisibleRect::setPosition(m_pBoard, centre.x, centre.y + kBoardRaise);
    addChild(m_pBoard);
    m_pShade->setCutOut(m_pBoard);

    m_pPlayAgainItem = _makeButton(kPlayAgainFile, kPlayAgainTag, kPlayAgainOnBoard);
    m_pNextItem = _makeButton(kNextFile, kNextTag, kNextOnBoard);
    m_pMenu = engine::Menu::create({m_pPlayAgainItem, m_pNextItem});
    m_pMenu->setPosition(0, 0);
    // Hidden buttons take no taps; the entrance turns them on.
    m_pMenu->setEnabled(false);
    m_pButtonLayer = engine::Layer::create();
    m_pButtonLayer->addChild(m_pMenu);
    addChild(m_pButtonLayer);

    // Shrinking comes after the buttons are placed. With the board at scale zero both button
    // points would map to the same world point, and the buttons would end up on top of each other.
    m_pBoard->setScale(0.0f);
    m_pButtonLayer->setScale(0.0f);
}

// Takes a point on the board picture through world space into this layer's space, because the
// buttons are not children of the board. The tag set here is the one the delegate later receives.
engine::MenuItemSprite* GameOverBoard::_makeButton(const char* file, int tag, const engine::Vec2& onBoard)
{
    engine::MenuItemSprite* item = NodeHelper::menuItemSprite(file);
    item->setTag(tag);
    item->setTarget(this, &GameOverBoard::onItemClicked);
    // The board is still at full scale here, so the point lands on its drawn edge.
    item->setPosition(convertToNodeSpace(m_pBoard->convertToWorldSpace(onBoard)));
    return item;
}

// Joins the node at once and delays only the entrance, so during the delay the player sees the
// shade alone and touches are already held back. A board that still has a parent is refused, which
// keeps the entrance from being scheduled twice.
void GameOverBoard::showInNode(engine::Node* node, float delay)
{
    if (node == nullptr) {
        engine::log("GameOverBoard::showInNode==>no node to show the board in");
        return;
    }
    if (getParent() != nullptr) {
        engine::log("GameOverBoard::showInNode==>the board is shown already");
        return;
    }
    // Written as a negated comparison so that NaN, which fails every ordered comparison, is caught
    // along with negative delays.
    if (!(delay >= 0.0f)) {
        engine::log("GameOverBoard::showInNode==>delay %f is no time, showing at once", delay);
        delay = 0.0f;
    }
    node->addChild(this, getLocalZOrder());
    scheduleOnce([this](float) { _startUIAnimation(); }, delay, kEntranceKey);
}

// Overshoots to 1.2 and settles at full size after 0.45 seconds in all. The buttons accept taps
// from the start of the pop, not from its end.
void GameOverBoard::_startUIAnimation()
{
    engine::ActionInterval* pop = engine::Sequence::create({
        engine::ScaleTo::create(0.35f, 1.2f),
        engine::ScaleTo::create(0.1f, 1.0f),
    });
    // A running action keeps its own target and progress, so the second node needs a separate
    // copy. Both start in the same call and stay in step.
    m_pButtonLayer->runAction(pop->clone());
    m_pBoard->runAction(pop);
    m_pMenu->setEnabled(true);
    SoundUtil::getInstance()->playSound(kRewardSound);
    _startStars();
    scheduleOnce([this](float) { _showGift(); }, kGiftAfter, kGiftKey);
}

// Adds all the stars at once at scale zero and lets a growing delay stagger them. Star 2, for
// example, waits 1.5 seconds, grows and spins for 0.75, sparkles, then settles from 1.2 to 1.0 in
// 0.15.
void GameOverBoard::_startStars()
{
    for (int i = 0; i < kStarCount; ++i) {
        engine::Sprite* star = engine::Sprite::createOrPlaceholder(kStarFile);
        star->setPosition(kStars[i].x, kStars[i].y);
        star->setRotation(kStars[i].rotation);
        star->setScale(0.0f);
        m_pBoard->addChild(star, 0, kStarTag + i);
        star->runAction(engine::Sequence::create({
            engine::DelayTime::create(kStarInterval * static_cast<float>(i)),
            engine::Spawn::create({
                engine::ScaleTo::create(kStarGrowSeconds, 1.2f),
                engine::RotateBy::create(kStarGrowSeconds, 360.0f),
            }),
            engine::CallFunc::create([](engine::Node* node) {
                // The callback works on the node it is handed and captures nothing, so it holds no
                // pointer to the board.
                STActionManager::starInNode(node, 1);
                SoundUtil::getInstance()->playSound(kSparkleSound);
            }),
            engine::ScaleTo::create(kStarSettleSeconds, 1.0f),
        }));
    }
}

engine::Sprite* GameOverBoard::_createGiftSprite() const
{
    if (engine::Sprite* gift = engine::Sprite::create(m_sRewardName)) {
        return gift;
    }
    // Whatever went wrong with the item's picture, the child still sees a prize.
    engine::log("GameOverBoard::_showGift==>no picture for %s, showing the cup", m_sRewardName.c_str());
    return engine::Sprite::createOrPlaceholder(ItemManager::kAwardCupName);
}

// The gift grows for 0.75 seconds and turns for 2, so its sparkle comes 4.75 seconds after the
// entrance began.
void GameOverBoard::_showGift()
{
    engine::log("m_sRewardName = %s", m_sRewardName.c_str());
    engine::Sprite* gift = _createGiftSprite();
    gift->setScale(0.0f);
    gift->setPosition(kGiftOnBoard);
    m_pBoard->addChild(gift, 0, kGiftTag);
    gift->runAction(engine::Sequence::create({
        engine::ScaleTo::create(kGiftGrowSeconds, kGiftScale),
        engine::OrbitCamera::create(kGiftTurnSeconds, 1.0f, 0.0f, 0.0f, kGiftTurnDegrees, 0.0f, 0.0f),
        engine::CallFunc::create([](engine::Node* node) {
            STActionManager::starInNode(node, 1);
            SoundUtil::getInstance()->playSound(kSparkleSound);
        }),
    }));
}

void GameOverBoard::onItemClicked(engine::Ref* sender)
{
    // Off its parent the board may be the last reference to itself; it stays whole until done.
    engine::RefPtr<GameOverBoard> keep(this);
    SoundUtil::getInstance()->playSound(kSparkleSound);
    auto* item = dynamic_cast<engine::Node*>(sender);
    // A sender that is no node has no tag to report, so the board closes and the delegate is not
    // told.
    if (item == nullptr) {
        engine::log("GameOverBoard::onItemClicked==>no button, closing");
        disappear();
        return;
    }
    item->runAction(STActionManager::getJellyAction());
    // The activity hears of the press with the board gone, so it may put up whatever comes next.
    disappear();
    if (m_pDelegate != nullptr) {
        m_pDelegate->didClickItem(item->getTag());
    }
}

void GameOverBoard::disappear()
{
    removeFromParent(true);
}

bool GameOverBoard::touchBegan(engine::Touch* /*touch*/)
{
    // Modal: nothing beneath the board hears a touch while it is on stage.
    return true;
}
