/*
 * Turns a player's moves into taps, rubs and waited frames sent through the driver, and tells the
 * caller by a bool or a string how far they got. Targets are looked up afresh from the current
 * main layer or by node name, so a method called on the wrong screen gives false or an empty
 * string. The usual path is reachHome, openMap, enterPlace, and then a wait for the screen behind
 * the building. Waits are part of the moves: they let an animation or a delayed answer finish
 * before the next tap is aimed. The hopping methods share one table of screens and stone pictures.
 */
#include "Player.h"

#include <algorithm>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/Component/FadeSprite.h"
#include "Classes/Component/TargetRectMoveItem.h"
#include "Classes/Fun/HopGameLayer.h"
#include "Classes/Reward/GameOverBoard.h"
#include "Classes/Scene/ButtonsLayer.h"
#include "Classes/Scene/Dialog.h"
#include "Classes/Scene/GameSelectLayer.h"
#include "Classes/Scene/HomeScene.h"
#include "Classes/util/SoundUtil.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItemSprite.h"

namespace e2e {
namespace {

// The splash shows for three seconds before its fade.
constexpr float kSplashTimeout = 6.0f;
// The dialog pops up in 0.35 s and pauses the game 0.35 s after it opened.
constexpr float kQuestionSettles = 0.6f;
// An answer closes the box and is given 0.4 s later.
constexpr float kAnswerGiven = 0.6f;
// The buildings drop one after another after the fade; the last is down 1.3 s in.
constexpr float kBuildingsDown = 1.5f;
// The board pops up in 0.45 s once it starts.
constexpr float kBoardPops = 0.6f;
// The reward's picture grows and turns over.
constexpr float kGiftShown = 1.0f;
// A hop takes 0.75 s, the grid's step as long.
constexpr float kHopDone = 0.85f;

struct HopPictures {
    const char* screen;
    const char* safe;
    const char* wrong;
};

// A row here is also what makes a screen count as a hopping game: without one, onHopGame says no
// and hopOnto refuses to move.
constexpr HopPictures kHopPictures[] = {
    {"LandGameLayer", "Fun/shuzhuang_1.png", "Fun/shuzhuang_2.png"},
    {"RiverGameLayer", "Fun/heye_1.png", "Fun/heye_2.png"},
};

// The pointer leads into the constant table, so it stays valid; null means the screen is no
// hopping game.
const HopPictures* hopPicturesFor(const std::string& screen)
{
    for (const HopPictures& row : kHopPictures) {
        if (screen == row.screen) {
            return &row;
        }
    }
    return nullptr;
}

// Where everything on stage is: what a trip to the background must not change.
void layout(engine::Node* node, std::vector<float>& out)
{
    // There is no running scene once the game has ended; the layout is then empty.
    if (node == nullptr) {
        return;
    }
    engine::Vec2 at = node->convertToWorldSpace(engine::Vec2(0, 0));
    // Five numbers a node, parent before children: a scene with two childless children gives
    // fifteen. A node added or removed changes the length, so it shows in a comparison as well as
    // a move does.
    out.insert(out.end(), {at.x, at.y, node->getScaleX(), node->getRotation(), static_cast<float>(node->getOpacity())});
    for (engine::Node* child : node->getChildren()) {
        layout(child, out);
    }
}

std::vector<float> stageLayout()
{
    std::vector<float> out;
    layout(engine::Director::getInstance()->getRunningScene(), out);
    return out;
}

} // namespace

std::vector<unsigned int> Player::loopsPlaying()
{
    std::vector<unsigned int> ids;
    // The ids come out in the table's order, which visitBackground relies on when it compares two
    // lists. Entries without a positive id are dropped before the cast, which would turn a
    // negative one into a huge id.
    for (const auto& [file, id] : SoundUtil::getInstance()->getLoopTable()) {
        if (id > 0 && engine::AudioEngine::getInstance()->isEffectPlaying(static_cast<unsigned int>(id))) {
            ids.push_back(static_cast<unsigned int>(id));
        }
    }
    return ids;
}

void Player::visitBackground(float away)
{
    engine::Director* director = engine::Director::getInstance();
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    engine::Node* screen = m_game.mainLayer();
    // Music and loops are noted first because they may rightly be silent, as with the sound
    // switched off; the return must restore what was there, not start something new.
    const bool music = audio->isBackgroundMusicPlaying();
    const std::vector<unsigned int> loops = loopsPlaying();
    m_game.background();
    EXPECT_TRUE(director->isPaused());
    EXPECT_FALSE(director->isAnimating());
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(loopsPlaying().empty());
    // Taken after the game has gone to the background, so that only movement during the time away
    // counts.
    const std::vector<float> still = stageLayout();
    m_game.wait(away);
    EXPECT_EQ(stageLayout(), still) << "nothing moves in the background";
    m_game.foreground();
    EXPECT_FALSE(director->isPaused());
    EXPECT_TRUE(director->isAnimating());
    EXPECT_EQ(audio->isBackgroundMusicPlaying(), music);
    EXPECT_EQ(loopsPlaying(), loops) << "the looping sounds go on";
    // The same pointer means the screen was kept and not built again.
    EXPECT_EQ(m_game.mainLayer(), screen);
}

// Also used after a YES has led back home, where no splash comes first; the timeout is just the
// upper limit of the wait.
bool Player::reachHome()
{
    if (!m_game.waitForScreen("HomeScene", kSplashTimeout)) {
        return false;
    }
    // The play button pulses once the bee has flown in.
    m_game.wait(1.0f);
    return true;
}

bool Player::openMap()
{
    auto* home = dynamic_cast<HomeScene*>(m_game.mainLayer());
    if (home == nullptr || !m_game.tap(home->getPlayButton())) {
        return false;
    }
    if (!m_game.waitForScreen("GameSelectLayer")) {
        return false;
    }
    // A tap is aimed at the building's place at that moment, so the last one has to be down first.
    m_game.wait(kBuildingsDown);
    return true;
}

bool Player::enterPlace(Place place)
{
    auto* map = dynamic_cast<GameSelectLayer*>(m_game.mainLayer());
    if (map == nullptr) {
        return false;
    }
    size_t index = static_cast<size_t>(place);
    // Place::Rescue is 4, so it needs a map with at least five rooms.
    if (index >= map->getRooms().size()) {
        return false;
    }
    return m_game.tap(map->getRooms()[index].get());
}

bool Player::walkInto(Place place, const char* screen)
{
    return reachHome() && openMap() && enterPlace(place) && m_game.waitForScreen(screen);
}

bool Player::waitForQuestion()
{
    if (m_game.waitForNode("Dialog", 2.0f) == nullptr) {
        return false;
    }
    // The box is found while it is still popping up, and the game pauses only after that;
    // answering at once would come too early.
    m_game.wait(kQuestionSettles);
    return true;
}

bool Player::answer(bool yes)
{
    auto* dialog = dynamic_cast<Dialog*>(m_game.find("Dialog"));
    if (dialog == nullptr) {
        return false;
    }
    engine::MenuItemSprite* button = yes ? dialog->getPositiveButton() : dialog->getNegativeButton();
    if (!m_game.tap(button)) {
        return false;
    }
    // Outlasts the 0.4 s delay, so the caller can check the answer's effect straight away.
    m_game.wait(kAnswerGiven);
    return true;
}

bool Player::pressHomeButton()
{
    auto* bar = dynamic_cast<ButtonsLayer*>(m_game.find("ButtonsLayer"));
    return bar != nullptr && m_game.tap(bar->getHomeButton());
}

// The timeout counts anew for the board, its growth and the reward's picture: the default 8 s
// allows about 24 s, plus 1.6 s of fixed waits. Only a missing board gives the empty string.
std::string Player::waitForBoard(float timeout)
{
    auto* board = dynamic_cast<GameOverBoard*>(m_game.waitForNode("GameOverBoard", timeout));
    if (board == nullptr) {
        return "";
    }
    // The board waits out its delay before it pops up; its buttons are live from then.
    for (float waited = 0; waited < timeout && board->getBoardSprite()->getScale() < 0.99f;
         waited += GameDriver::kFrameStep) {
        m_game.frames(1);
    }
    m_game.wait(kBoardPops);
    // The reward's picture comes out on the board a little later; a child waits to see it.
    for (float waited = 0;
         waited < timeout && GameDriver::childWithTag(board->getBoardSprite(), GameOverBoard::kGiftTag) == nullptr;
         waited += GameDriver::kFrameStep) {
        m_game.frames(1);
    }
    m_game.wait(kGiftShown);
    return board->getRewardName();
}

bool Player::leaveBoard(bool next)
{
    auto* board = dynamic_cast<GameOverBoard*>(m_game.find("GameOverBoard"));
    if (board == nullptr) {
        return false;
    }
    return m_game.tap(next ? board->getNextButton() : board->getPlayAgainButton());
}

bool Player::waitForHopGame(float timeout)
{
    for (float waited = 0; waited <= timeout; waited += GameDriver::kFrameStep) {
        // The name alone isn't enough, since the change of scenes may still be running.
        if (onHopGame() && !engine::Director::getInstance()->isInTransition()) {
            return true;
        }
        m_game.frames(1);
    }
    return false;
}

bool Player::onHopGame() const
{
    return hopPicturesFor(m_game.screen()) != nullptr;
}

// True means that a stone was found and the hop had its time; whether it counted is for the caller
// to read from the game.
bool Player::hopOnto(bool safe)
{
    const HopPictures* pictures = hopPicturesFor(m_game.screen());
    engine::Node* bee = m_game.find("MainRole");
    if (pictures == nullptr || bee == nullptr) {
        return false;
    }
    float beeX = GameDriver::centreOf(bee).x;
    // The stones of the next column are the nearest ones right of the bee.
    engine::Node* best = nullptr;
    float bestX = std::numeric_limits<float>::max();
    for (engine::Node* stone : m_game.findPictures(safe ? pictures->safe : pictures->wrong)) {
        engine::Vec2 at = GameDriver::centreOf(stone);
        // The 20 units keep out the stone under the bee. With the bee at 200 and stones at 190,
        // 300 and 450, the first fails the 220 limit and 300 beats 450.
        if (at.x > beeX + 20.0f && at.x < bestX && GameDriver::onScreen(at)) {
            best = stone;
            bestX = at.x;
        }
    }
    if (best == nullptr) {
        return false;
    }
    m_game.tap(best);
    m_game.wait(kHopDone);
    return true;
}

bool Player::hop()
{
    return hopOnto(true);
}

bool Player::hopWrong()
{
    return hopOnto(false);
}

bool Player::winHopGame()
{
    auto* game = dynamic_cast<HopGameLayer*>(m_game.mainLayer());
    if (game == nullptr) {
        return false;
    }
    // The bee hops in on its own before the stones take taps.
    for (float waited = 0; waited < 5.0f && game->getGrid()->isGameOver(); waited += GameDriver::kFrameStep) {
        m_game.frames(1);
    }
    // The cap of twice the winning hops leaves room for taps that didn't count, yet ends the loop
    // if the count stops rising.
    for (int tries = 0; game->getHopCount() < HopGameLayer::kWinningHops && tries < 2 * HopGameLayer::kWinningHops;
         ++tries) {
        if (!hop()) {
            return false;
        }
    }
    return game->getHopCount() >= HopGameLayer::kWinningHops;
}

bool Player::rubWith(TargetRectMoveItem* tool, FadeSprite* mark, float timeout, const std::function<bool()>& done)
{
    if (tool == nullptr || mark == nullptr) {
        return false;
    }
    const engine::Rect& area = tool->getActionRectLocal();
    engine::Vec2 tip = tool->convertToWorldSpace(area.origin) + engine::Vec2(area.size.width, area.size.height) * 0.5f;
    engine::Vec2 grip = GameDriver::centreOf(tool);
    // The finger holds the tool's centre but the tip must meet the mark, so the target is shifted
    // by their distance. With grip (100, 100), tip (130, 80) and mark (400, 300), the finger goes
    // to (370, 320) and the tip lands on the mark.
    engine::Vec2 onMark = GameDriver::centreOf(mark) + (grip - tip);
    return m_game.rub(grip, onMark, 10.0f, timeout, done);
}

// Marks are read again after they may have left their parent, so the caller must keep them alive.
// An empty list, or one with nothing left to treat, gives true.
bool Player::treat(TargetRectMoveItem* tool, const std::vector<FadeSprite*>& marks, float timeout)
{
    for (FadeSprite* mark : marks) {
        if (mark == nullptr || mark->getParent() == nullptr || mark->getOpacity() == 0) {
            continue;
        }
        // A mark is gone in either of two ways: faded to nothing, or taken off its parent.
        if (!rubWith(tool, mark, timeout, [mark] { return mark->getOpacity() == 0 || mark->getParent() == nullptr; })) {
            return false;
        }
        // The tool glides home before the next mark.
        m_game.wait(1.0f);
    }
    return true;
}

} // namespace e2e
