/*
 * Builds the map from one table of places and runs its entrance, its idle wobble and the tap that
 * leads on to an activity. init creates the buildings above the picture and the boards at zero
 * size; nothing moves until the scene transition has finished, when _startUIAnimation queues the
 * drops and starts two keyed timers. A tap reaches _onItemSelected, which turns the room's tag
 * back into a table index, asks GameController for the screen and slides the other boards away.
 * Tags, vectors and table share the same index, so their order must agree.
 */
#include "Classes/Scene/GameSelectLayer.h"

#include <cstdlib>

#include "Classes/Component/STActionManager.h"
#include "Classes/Scene/ButtonsLayer.h"
#include "Classes/Scene/GameController.h"
#include "Classes/util/MusicDefine.h"
#include "Classes/util/SoundUtil.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ControlButton.h"

namespace {

using Screen = GameController::Screen;

// One row of the map: where a building and its board stand, and which screen a tap opens. Equal
// values in screen and onTails mean there is no toss.
struct Place {
    const char* building;
    engine::Vec2 buildingAt; // in the background picture's own points
    const char* board;
    engine::Vec2 boardAt;
    Screen screen;
    Screen onTails; // another screen: a coin toss chooses between the two
};

// The row number is the place's identity: row 2 becomes room tag 2 and board tag 7, and indexes
// both vectors. Adding a row means raising kPlaceCount, and kTitleTagBase with it if room and
// board tags are to stay apart.
constexpr Place kPlaces[GameSelectLayer::kPlaceCount] = {
    {"Select/fangzi_2.png", {167, 550}, "Select/dress_room.png", {243, 623}, Screen::Dress, Screen::Dress},
    {"Select/fangzi_1.png", {399, 640}, "Select/work.png", {611, 593}, Screen::Work, Screen::Work},
    {"Select/chuan.png", {233, 203}, "Select/fun.png", {260, 363}, Screen::RiverGame, Screen::LandGame},
    {"Select/fangzi_3.png", {579, 352}, "Select/care_center.png", {675, 205}, Screen::Care, Screen::Care},
    {"Select/fangzi_4.png", {894, 290}, "Select/rescue_house.png", {863, 487}, Screen::Rescue, Screen::Rescue},
};

// A building waits squashed above the picture; the drop's wobble brings it to its own shape.
constexpr float kRoomStartScaleX = 0.8f;
constexpr float kRoomStartScaleY = 1.1f;
constexpr float kRoomDropStep = 0.2f;
constexpr float kRoomDropSeconds = 0.5f;

// Counted from the end of the scene transition. The last building starts at 0.2 * 4 = 0.8 s and
// lands at 1.3 s, so the first board pops up just before that landing.
constexpr float kFontAnimationDelay = 1.25f;
constexpr float kBoardPopStep = 0.3f;
constexpr float kBoardPopSeconds = 0.35f;
constexpr float kBoardFloatPeriod = 1.25f;
constexpr float kBoardFloatStep = 0.5f;
constexpr float kRandomJellyInterval = 3.0f;

constexpr float kBoardAwayStep = 0.25f;
constexpr float kBoardAwaySeconds = 1.0f;

constexpr const char* kFontAnimationKey = "_fontAnimation";
constexpr const char* kRandomJellyKey = "_randomJellyAction";

} // namespace

engine::Scene* GameSelectLayer::scene()
{
    return wrapInScene(create());
}

GameSelectLayer* GameSelectLayer::create()
{
    return engine::createAutoreleased<GameSelectLayer>();
}

bool GameSelectLayer::init()
{
    if (!initWithBgFileName("Select/bg.jpg")) {
        return false;
    }
    setTouchEnabled(false);

    m_pButtonsLayer = ButtonsLayer::addTo(this, this, kButtonsZOrder);

    for (int i = 0; i < kPlaceCount; ++i) {
        const Place& place = kPlaces[i];
        engine::NineSliceSprite* picture = engine::NineSliceSprite::create(place.building);
        engine::ControlButton* room = engine::ControlButton::create(picture);
        // The nine-slice picture is given its own original size, so the button shows it
        // unstretched.
        room->setPreferredSize(picture->getOriginalSize());
        room->setTag(i);
        // Only the height differs from the final place, so the later jump to buildingAt is a
        // straight fall.
        room->setPosition(place.buildingAt.x, kRoomStartY);
        room->setScale(kRoomStartScaleX, kRoomStartScaleY);
        room->addTargetWithActionForControlEvents(this, &GameSelectLayer::_onItemSelected,
                                                  engine::ControlEvent::TouchUpInside);
        m_pBg->addChild(room);
        m_rooms.emplace_back(room);
    }
    for (int i = 0; i < kPlaceCount; ++i) {
        const Place& place = kPlaces[i];
        engine::Sprite* board = engine::Sprite::createOrPlaceholder(place.board);
        board->setTag(i + kTitleTagBase);
        board->setPosition(place.boardAt);
        // Zero scale hides the board until _fontAnimation grows it.
        board->setScale(0.0f);
        m_pBg->addChild(board);
        m_titles.emplace_back(board);
    }
    return true;
}

void GameSelectLayer::onEnterTransitionDidFinish()
{
    GameLayerBase::onEnterTransitionDidFinish();
    _startUIAnimation();
}

void GameSelectLayer::_startUIAnimation()
{
    // The drops are staggered by 0.2 s, and the sound sits inside each sequence so that it starts
    // together with its own building's fall.
    for (int i = 0; i < kPlaceCount; ++i) {
        m_rooms[i]->runAction(engine::Sequence::create({
            engine::DelayTime::create(kRoomDropStep * i),
            engine::CallFunc::create([this] { _playRoomDownEffect(); }),
            engine::JumpTo::create(kRoomDropSeconds, kPlaces[i].buildingAt, 0, 1),
            STActionManager::getJellyAction(),
        }));
    }
    scheduleOnce([this](float dt) { _fontAnimation(dt); }, kFontAnimationDelay, kFontAnimationKey);
    // Repeats until onExit unschedules it; the first wobble is due after the drops have ended at
    // 1.3 s.
    schedule([this](float dt) { _randomJellyAction(dt); }, kRandomJellyKey, kRandomJellyInterval);
}

void GameSelectLayer::_playRoomDownEffect()
{
    SoundUtil::getInstance()->playEffect(kSound_37_roomdown);
}

void GameSelectLayer::_fontAnimation(float dt)
{
    // Boards start 0.3 s apart: the last waits 1.2 s and is full size at 1.55 s, before its
    // wobble. The bobbing is a separate action running beside the sequence, with periods from 1.25
    // s for board 0 to 3.25 s for board 4.
    for (int i = 0; i < kPlaceCount; ++i) {
        engine::Sprite* board = m_titles[i].get();
        board->runAction(engine::Sequence::create({
            engine::DelayTime::create(kBoardPopStep * i),
            engine::CallFunc::create([this] { _playFontEffect(); }),
            engine::ScaleTo::create(kBoardPopSeconds, 1.0f),
            STActionManager::getJellyAction(),
        }));
        // Each board bobs at its own pace, so they never move in step.
        STActionManager::runFloatAnimation(board, kBoardFloatPeriod + kBoardFloatStep * i);
    }
}

void GameSelectLayer::_playFontEffect()
{
    SoundUtil::getInstance()->playEffect(kSound_32_potclick);
}

void GameSelectLayer::_randomJellyAction(float dt)
{
    // lrand48 is never negative, so the remainder is a valid index from 0 to 4.
    long index = lrand48() % kPlaceCount;
    m_rooms[static_cast<size_t>(index)]->runAction(STActionManager::getJellyAction());
}

void GameSelectLayer::_onItemSelected(engine::Ref* sender)
{
    auto* room = dynamic_cast<engine::Node*>(sender);
    if (room == nullptr) {
        return;
    }
    if (engine::Director::getInstance()->isInTransition()) {
        // A second building tapped while the first one's activity fades in would cut that fade short.
        engine::log("GameSelectLayer::_onItemSelected==>tag %d ignored, a scene switch is under way", room->getTag());
        return;
    }
    SoundUtil::getInstance()->playEffect(kSound_31_rightflower);
    // The tag serves twice: as the table index here, and with kTitleTagBase added as the tag of
    // the board that stays.
    _enterActivity(room->getTag());
    _sendBoardsAway(room->getTag() + kTitleTagBase);
}

void GameSelectLayer::_enterActivity(int index)
{
    // Guards the table lookup against a tag outside 0 to 4; the controller is then not called.
    if (index < 0 || index >= kPlaceCount) {
        engine::log("GameSelectLayer::_onItemSelected==>no activity for tag %d", index);
        return;
    }
    const Place& place = kPlaces[index];
    // The comparison comes first, so a number is drawn only for a place with two screens. For the
    // third row an odd draw opens RiverGame and an even one LandGame.
    const bool heads = place.onTails == place.screen || lrand48() % 2 == 1;
    GameController::getInstance()->enter(heads ? place.screen : place.onTails);
}

void GameSelectLayer::_sendBoardsAway(int chosenTag)
{
    for (const engine::RefPtr<engine::Sprite>& board : m_titles) {
        if (board->getTag() == chosenTag) {
            continue;
        }
        // Sideways only: the boards keep bobbing while they slide.
        board->runAction(engine::Sequence::create({
            engine::DelayTime::create(board->getTag() * kBoardAwayStep),
            engine::MoveBy::create(kBoardAwaySeconds, engine::Vec2(kBoardAwayX - board->getPositionX(), 0)),
        }));
    }
}

void GameSelectLayer::onExit()
{
    // Both timers capture this layer, so they are dropped before the base class handles the exit.
    unscheduleAllCallbacks();
    GameLayerBase::onExit();
}
