// The idle hand on every screen, played as a child who stops touching: nothing in the first 6 s,
// then the hand shows the screen's next gesture on the very things a child would touch, moves
// along it, goes at the first touch, stays out of photos and dialogs, and never shows when off.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "Classes/Care/CareRoleLayer.h"
#include "Classes/Component/FadeSprite.h"
#include "Classes/Component/IdleHint.h"
#include "Classes/Component/RectMenu.h"
#include "Classes/Component/TargetRectMoveItem.h"
#include "Classes/Dress/DressLayer.h"
#include "Classes/Dress/DressModel.h"
#include "Classes/Fun/Barrier.h"
#include "Classes/Fun/BarrierLayer.h"
#include "Classes/Fun/HopGameLayer.h"
#include "Classes/Rescue/RescueLayer.h"
#include "Classes/Rescue/RescueRoleLayer.h"
#include "Classes/Reward/GameOverBoard.h"
#include "Classes/Reward/ItemManager.h"
#include "Classes/Scene/GameSelectLayer.h"
#include "Classes/Scene/HomeScene.h"
#include "Classes/Scene/IdleHintTargets.h"
#include "Classes/Work/BeeHomeLayer.h"
#include "Classes/Work/PickFlowerLayer.h"
#include "Classes/Work/WorkLayer.h"
#include "Classes/util/DRScrollView.h"
#include "Classes/util/IdleHintSwitch.h"
#include "Classes/util/ScreenCapture.h"
#include "Player.h"
#include "RoadTest.h"
#include "engine/core/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/MenuItemSprite.h"

namespace e2e {
namespace {

using engine::Node;
using engine::Vec2;

// The helpers below split each road into three parts. They first reach a screen, then tap an empty
// spot to restart the idle time and run frames until the hand comes, and last compare the hint's
// gesture with the nodes on stage and its moving hand with its path. Each step advances the same
// running game, so order matters: a gesture has to be checked while its hint still shows, and any
// extra touch sends the hand away and starts the wait again.
class IdleHintRoad : public RoadTest {};

// Sky or plain background on every screen: a touch there does nothing but wake the screen.
const Vec2 kNothingThere(600.0f, 755.0f);
// A point well inside the hand's palm, in the picture's own points (y up).
const Vec2 kPalm(75.0f, 40.0f);
// The hand's skin colour.
constexpr int kSkin[3] = {255, 210, 166};

// Looks the hint up afresh on each call, so no pointer is kept across a change of screen. Gives
// null when no such node is on stage, which callers test for.
IdleHint* hintOf(GameDriver& game)
{
    return dynamic_cast<IdleHint*>(game.find("IdleHint"));
}

// True only when the hint node exists, its gesture is running and the hand picture is visible. The
// null test comes first because the other two read through the pointer.
bool showing(GameDriver& game)
{
    IdleHint* hint = hintOf(game);
    return hint != nullptr && hint->isShowing() && hint->getHand()->isVisible();
}

// Takes two opposite corners of the node's box to the world and sorts them per axis, so a mirrored
// node, whose corners swap sides, still works. Points on the edge count as inside. For a turned
// node this is the upright box between those two corners, not its outline. The node must not be
// null.
bool inside(const Node* node, const Vec2& point)
{
    const engine::Size& size = node->getContentSize();
    const Vec2 a = node->convertToWorldSpace(Vec2::zero());
    const Vec2 b = node->convertToWorldSpace(Vec2(size.width, size.height));
    return point.x >= std::fmin(a.x, b.x) && point.x <= std::fmax(a.x, b.x) && point.y >= std::fmin(a.y, b.y) &&
           point.y <= std::fmax(a.y, b.y);
}

// Allows each channel to be 24 off, bounds included: red from 231, green 186 to 234, blue 142 to
// 190. One channel out of range is enough to say no.
bool skin(const std::array<int, 3>& colour)
{
    for (int i = 0; i < 3; ++i) {
        if (std::abs(colour[static_cast<size_t>(i)] - kSkin[i]) > 24) {
            return false;
        }
    }
    return true;
}

// A touch where nothing is, then no touch: nothing for 5.8 s, the hand by 6.5 s.
IdleHint* waitWithoutTouching(GameDriver& game)
{
    // The tap restarts the idle time, so the wait is measured from here whatever the caller did
    // before.
    game.tap(kNothingThere);
    // Stops 0.2 s short of the six seconds, which leaves room for the frames of the tap and the
    // coarse step of 1/30 s.
    for (float waited = 0; waited < 5.8f; waited += GameDriver::kFrameStep) {
        game.frames(1);
        if (showing(game)) {
            // ADD_FAILURE only records the failure, so the null return is what tells the caller to
            // stop.
            ADD_FAILURE() << "the hand came " << waited << " s after the last touch";
            return nullptr;
        }
    }
    // Ends on the first frame that shows the hand, so followTheHand can watch the gesture from its
    // beginning.
    for (float waited = 5.8f; waited < 6.5f && !showing(game); waited += GameDriver::kFrameStep) {
        game.frames(1);
    }
    // EXPECT and not ASSERT, since gtest's ASSERT returns without a value and cannot stand in a
    // function that returns one.
    EXPECT_TRUE(showing(game)) << "no hand 6.5 s after the last touch on " << game.screen() << "\n" << game.logTail();
    return showing(game) ? hintOf(game) : nullptr;
}

// The fingertip passes every point of the gesture in order, and the hand is drawn in its colours.
void followTheHand(GameDriver& game, IdleHint* hint)
{
    // The path is copied before any frame runs, so the comparison holds on to one list while the
    // hint plays on.
    const std::vector<Vec2> path = hint->getPath();
    bool carries = false;
    // One carrying step is enough to expect a dragged picture at some moment of the gesture.
    for (const IdleHintStep& step : hint->getGesture()) {
        carries = carries || step.carried;
    }
    bool carriedSeen = false;
    size_t reached = 0;
    bool seen = false;
    // Normally ends when the hint stops showing; the 12 s are a limit for a hand that never
    // leaves, which the checks after the loop then report. Everything is read before the frame
    // advances, so the state on entry is looked at too.
    for (float waited = 0; waited < 12.0f && hint->isShowing(); waited += GameDriver::kFrameStep) {
        engine::Sprite* hand = hint->getHand();
        const Vec2 tip = hand->getPosition();
        // Only the next point in line is compared, and at most one is ticked off per frame. A
        // point the finger misses by 3 points or more therefore holds back all later ones, and the
        // count stays short of the path's size.
        if (reached < path.size() && tip.distance(path[reached]) < 3.0f) {
            ++reached;
        }
        // The colour is sampled once, at full opacity and natural size. While the hand is faded
        // the background mixes into its colour, and while it is scaled the palm point lies
        // elsewhere on the screen.
        if (!seen && hand->getOpacity() == 255 && std::fabs(hand->getScale() - 1.0f) < 0.01f) {
            seen = true;
            EXPECT_TRUE(skin(game.colourAt(hand->convertToWorldSpace(kPalm))))
                << "the hand is not drawn at " << tip.x << ", " << tip.y;
        }
        engine::Sprite* carried = hint->getCarried();
        // Waits until the carried picture is clearly visible, then checks its place on that first
        // frame only.
        if (!carriedSeen && carried->isVisibleInTree() && carried->getDisplayedOpacity() > 100) {
            // What is dragged rides centred on the fingertip.
            carriedSeen = true;
            EXPECT_LT(GameDriver::centreOf(carried).distance(tip), 2.0f);
        }
        game.frames(1);
    }
    // Fails both ways: when a promised picture never appears, and when one appears though no step
    // carries anything.
    EXPECT_EQ(carriedSeen, carries) << "a dragged picture should ride under the hand exactly when one is carried";
    EXPECT_TRUE(seen) << "the hand never showed at full strength";
    EXPECT_EQ(reached, path.size()) << "the fingertip left out part of the gesture";
    // This is where a hint that outlasted the 12 s limit fails.
    EXPECT_FALSE(hint->isShowing()) << "the hand did not fade away";
    EXPECT_FALSE(hint->getHand()->isVisible());
}

// Runs frames for up to 5 s until a care layer of the wanted issue type is on stage. It goes
// through all layers of the class and compares the type, because the class name alone does not
// tell one step from another. The layer found gets 1.5 s more before it is returned; null means
// the step never came.
CareRoleLayer* careStep(GameDriver& game, CareRoleIssueType type)
{
    for (float waited = 0; waited < 5.0f; waited += GameDriver::kFrameStep) {
        for (Node* node : game.findAll("CareRoleLayer")) {
            auto* step = dynamic_cast<CareRoleLayer*>(node);
            if (step != nullptr && step->getIssueType() == type) {
                game.wait(1.5f);
                return step;
            }
        }
        game.frames(1);
    }
    return nullptr;
}

// Walks to the workshop, taps the first hive and returns its board. Null when the workshop was not
// reached or no board came within 3 s, so callers must test the result before using it.
BeeHomeLayer* openHive(GameDriver& game, Player& player)
{
    if (!player.walkInto(Place::Work, "WorkLayer")) {
        return nullptr;
    }
    game.wait(2.0f);
    auto* workshop = dynamic_cast<WorkLayer*>(game.mainLayer());
    game.tap(workshop->getHiveButtons().front().get());
    auto* board = dynamic_cast<BeeHomeLayer*>(game.waitForNode("BeeHomeLayer", 3.0f));
    game.wait(2.0f);
    return board;
}

// Walks to the rescue house and taps bee 0 to open its patient. Null when the house was not
// reached or the patient did not come within 2 s.
RescueRoleLayer* openPatient(GameDriver& game, Player& player)
{
    if (!player.walkInto(Place::Rescue, "RescueLayer")) {
        return nullptr;
    }
    game.wait(1.0f);
    game.tap(dynamic_cast<RescueLayer*>(game.mainLayer())->getBee(0));
    auto* patient = dynamic_cast<RescueRoleLayer*>(game.waitForNode("RescueRoleLayer", 2.0f));
    game.wait(1.5f);
    return patient;
}

// A drag that carries the tool by its middle so that its working end lands on a mark.
void expectTreatment(const IdleHintGesture& gesture, TargetRectMoveItem* tool, const std::vector<FadeSprite*>& marks)
{
    // Guards the front() below against an empty gesture. It leaves this helper only; the test that
    // called it goes on.
    ASSERT_EQ(gesture.size(), 1u);
    const IdleHintStep& step = gesture.front();
    EXPECT_EQ(step.kind, IdleHintStep::Kind::DragAndRub);
    EXPECT_TRUE(inside(tool, step.from)) << "the drag starts off the tool";
    // The action rectangle is in the tool's own points, so its centre is converted to the world
    // before it is compared with the finger.
    const engine::Rect& area = tool->getActionRectLocal();
    const Vec2 tip = tool->convertToWorldSpace(area.origin + Vec2(area.size.width, area.size.height) * 0.5f);
    // The tool keeps its offset from the finger during the drag, so that offset is added to the
    // end point. With the finger at (100, 100) and the working end at (140, 160) the offset is
    // (40, 60), and a drag ending at (500, 300) brings the working end to (540, 360).
    const Vec2 tipAtEnd = step.to + (tip - step.from);
    bool onAMark = false;
    for (FadeSprite* mark : marks) {
        // A mark at opacity 0 does not count, so a hint that leads to a spot already cleared
        // fails.
        onAMark = onAMark || (mark->getOpacity() > 0 && inside(mark, tipAtEnd));
    }
    EXPECT_TRUE(onAMark) << "the tool's working end ends at " << tipAtEnd.x << ", " << tipAtEnd.y;
}

// In view when the room opens, and not the piece in the middle of the strip (offered first).
constexpr int kWonWing = 3;

// One screen of the table. The name appears in failure messages and, with other characters
// replaced, in the test's name. A null from reach fails the test before any waiting starts.
struct ScreenRow {
    const char* name;
    // Plays to the screen; the hand is then checked against what it shows.
    std::function<Node*(GameDriver&, Player&)> reach;
    // Gets the very node reach returned. The checks cast it with static_cast, so both functions of
    // a row must agree on its class.
    std::function<void(GameDriver&, Node*, const IdleHintGesture&)> check;
};

// gtest finds this by argument lookup when it prints a parameter; without it the row would be
// shown as raw bytes.
void PrintTo(const ScreenRow& row, std::ostream* out)
{
    *out << row.name;
}

const ScreenRow kScreens[] = {
    {"home", [](GameDriver& game, Player& player) -> Node* { return player.reachHome() ? game.mainLayer() : nullptr; },
     [](GameDriver&, Node* screen, const IdleHintGesture& gesture) {
         // Protects the indexing below. Inside a check a failed ASSERT leaves only that check, so
         // the hand is still followed afterwards.
         ASSERT_EQ(gesture.size(), 1u);
         EXPECT_EQ(gesture[0].kind, IdleHintStep::Kind::Tap);
         EXPECT_TRUE(inside(static_cast<HomeScene*>(screen)->getPlayButton(), gesture[0].from));
     }},
    {"map",
     [](GameDriver& game, Player& player) -> Node* {
         return player.reachHome() && player.openMap() ? game.mainLayer() : nullptr;
     },
     [](GameDriver& game, Node* screen, const IdleHintGesture& gesture) {
         ASSERT_EQ(gesture.size(), 1u);
         int hits = 0;
         for (const auto& room : static_cast<GameSelectLayer*>(screen)->getRooms()) {
             hits += inside(room.get(), gesture[0].from) ? 1 : 0;
         }
         // Exactly one: a tap beside the buildings gives 0, and one where two buildings overlap
         // gives 2; both fail.
         EXPECT_EQ(hits, 1) << "the tap is on no building";
         // The next hint points at another building.
         Node* scene = screen->getParent();
         // Asks for the gesture directly with the present count instead of waiting for another
         // hint. More than 50 points between the two taps is taken as another building.
         const IdleHintGesture next = IdleHintTargets::find(scene, hintOf(game)->getShownCount());
         ASSERT_EQ(next.size(), 1u);
         EXPECT_GT(next[0].from.distance(gesture[0].from), 50.0f);
     }},
    {"rescue house",
     [](GameDriver& game, Player& player) -> Node* {
         return player.walkInto(Place::Rescue, "RescueLayer") ? game.mainLayer() : nullptr;
     },
     [](GameDriver&, Node* screen, const IdleHintGesture& gesture) {
         ASSERT_EQ(gesture.size(), 1u);
         bool onABee = false;
         for (int i = 0; i < RescueLayer::kBeeCount; ++i) {
             onABee = onABee || inside(static_cast<RescueLayer*>(screen)->getBee(i), gesture[0].from);
         }
         EXPECT_TRUE(onABee);
     }},
    {"rescue patient", [](GameDriver& game, Player& player) -> Node* { return openPatient(game, player); },
     [](GameDriver&, Node* node, const IdleHintGesture& gesture) {
         auto* patient = static_cast<RescueRoleLayer*>(node);
         expectTreatment(gesture, patient->getTool(), patient->getOverlays());
     }},
    {"care centre tool",
     [](GameDriver& game, Player& player) -> Node* {
         return player.walkInto(Place::Care, "CareLayer") ? careStep(game, kCareRoleIssueSticks) : nullptr;
     },
     [](GameDriver&, Node* node, const IdleHintGesture& gesture) {
         auto* step = static_cast<CareRoleLayer*>(node);
         expectTreatment(gesture, step->getTool(), step->getOverlays());
     }},
    {"care centre band-aid",
     [](GameDriver& game, Player& player) -> Node* {
         if (!player.walkInto(Place::Care, "CareLayer")) {
             return nullptr;
         }
         // The thorns are treated first, because the band-aid step is waited for only once they
         // are gone. A treatment that fails counts as a screen not reached.
         CareRoleLayer* thorns = careStep(game, kCareRoleIssueSticks);
         if (thorns == nullptr || !player.treat(thorns->getTool(), thorns->getOverlays())) {
             return nullptr;
         }
         return careStep(game, kCareRoleIssueHurt);
     },
     [](GameDriver&, Node* node, const IdleHintGesture& gesture) {
         auto* step = static_cast<CareRoleLayer*>(node);
         // Two steps are expected: a tap that picks a band-aid, then a drag that takes it to the
         // wound.
         ASSERT_EQ(gesture.size(), 2u);
         EXPECT_EQ(gesture[0].kind, IdleHintStep::Kind::Tap);
         Node* tile = nullptr;
         for (Node* item : step->getBandageMenu()->getChildren()) {
             tile = inside(item, gesture[0].from) ? item : tile;
         }
         ASSERT_NE(tile, nullptr) << "the tap is on no band-aid";
         EXPECT_EQ(gesture[1].kind, IdleHintStep::Kind::Drag);
         // The drag has to start on the same tile that was tapped, not just on any band-aid.
         EXPECT_TRUE(inside(tile, gesture[1].from));
         EXPECT_TRUE(inside(step->getOverlays().front(), gesture[1].to)) << "the drag ends off the wound";
     }},
    {"dress room",
     [](GameDriver& game, Player& player) -> Node* {
         // One wing won: the hand shows that one, never a greyed piece that leads away.
         ItemManager::getInstance()->setItemUnlock(DressModel::getDressItemName(kDressModelPartWings, kWonWing));
         // The wing is unlocked before walking in, so the room opens with it already won.
         return player.walkInto(Place::Dress, "DressLayer") ? game.mainLayer() : nullptr;
     },
     [](GameDriver& game, Node* screen, const IdleHintGesture& gesture) {
         auto* room = static_cast<DressLayer*>(screen);
         ASSERT_EQ(gesture.size(), 2u);
         bool onCategory = false;
         for (Node* node : game.findAll("ControlButton")) {
             // The search returns every control button on stage, so the parent is compared to keep
             // only those inside the category strip.
             onCategory = onCategory || (node->getParent() == room->getCategoryStrip()->getContainer() &&
                                         inside(node, gesture[0].from));
         }
         EXPECT_TRUE(onCategory) << "the first tap is on no category";
         Node* piece = nullptr;
         for (Node* item : room->getItemMenu()->getChildren()) {
             piece = inside(item, gesture[1].from) ? item : piece;
         }
         ASSERT_NE(piece, nullptr) << "the second tap is on no piece";
         // A piece's tag is its number within the part, so it must equal the wing unlocked on the
         // way in.
         EXPECT_EQ(piece->getTag(), kWonWing);
     }},
    {"workshop",
     [](GameDriver& game, Player& player) -> Node* {
         return player.walkInto(Place::Work, "WorkLayer") ? game.mainLayer() : nullptr;
     },
     [](GameDriver&, Node* screen, const IdleHintGesture& gesture) {
         ASSERT_EQ(gesture.size(), 1u);
         int hits = 0;
         for (const auto& hive : static_cast<WorkLayer*>(screen)->getHiveButtons()) {
             hits += inside(hive.get(), gesture[0].from) ? 1 : 0;
         }
         EXPECT_EQ(hits, 1);
     }},
    {"beehive board", [](GameDriver& game, Player& player) -> Node* { return openHive(game, player); },
     [](GameDriver&, Node* node, const IdleHintGesture& gesture) {
         auto* board = static_cast<BeeHomeLayer*>(node);
         ASSERT_EQ(gesture.size(), 2u);
         Node* sticker = nullptr;
         for (Node* item : board->getItemMenu()->getChildren()) {
             sticker = inside(item, gesture[0].from) ? item : sticker;
         }
         ASSERT_NE(sticker, nullptr) << "the first tap is on no sticker";
         EXPECT_EQ(gesture[1].kind, IdleHintStep::Kind::Tap);
         EXPECT_LT(gesture[1].from.distance(board->getHiveCentre()), 1.0f) << "the second tap is not on the hive";
         // The tap was only compared with the hive's centre, so that centre must itself lie on the
         // screen for a child to reach it.
         EXPECT_TRUE(GameDriver::onScreen(board->getHiveCentre()));
     }},
    {"beehive board colours",
     [](GameDriver& game, Player& player) -> Node* {
         BeeHomeLayer* board = openHive(game, player);
         if (board == nullptr) {
             return nullptr;
         }
         for (Node* node : game.findAll("ControlButton")) {
             // Tags may repeat among other buttons, so the button must also sit in the board's
             // category scroll.
             if (node->getParent() == board->getCategoryScroll()->getContainer() &&
                 node->getTag() == BeeHomeLayer::kColorCategory) {
                 game.tap(node);
             }
         }
         game.wait(1.2f);
         // The board is returned only if the category really changed; otherwise the check would
         // look for colours among stickers.
         return board->getCategory() == BeeHomeLayer::kColorCategory ? board : nullptr;
     },
     [](GameDriver&, Node* node, const IdleHintGesture& gesture) {
         auto* board = static_cast<BeeHomeLayer*>(node);
         ASSERT_EQ(gesture.size(), 2u);
         Node* colour = nullptr;
         for (Node* item : board->getItemMenu()->getChildren()) {
             colour = inside(item, gesture[0].from) ? item : colour;
         }
         ASSERT_NE(colour, nullptr) << "the first tap is on no colour";
         EXPECT_EQ(gesture[1].kind, IdleHintStep::Kind::Drag);
         const Vec2 hive = board->getHiveCentre();
         // The stroke must cross the hive from left to right at its own height. With the centre at
         // x = 500 it starts left of 450 and ends right of 550.
         EXPECT_LT(gesture[1].from.x, hive.x - 50.0f);
         EXPECT_GT(gesture[1].to.x, hive.x + 50.0f);
         EXPECT_LT(std::fabs(gesture[1].from.y - hive.y), 1.0f) << "the stroke misses the hive";
     }},
    {"flower game",
     [](GameDriver& game, Player& player) -> Node* {
         BeeHomeLayer* board = openHive(game, player);
         // The null test comes first, since the next button is read through the board.
         if (board == nullptr || !game.tap(board->getNextButton())) {
             return nullptr;
         }
         Node* flowers = game.waitForNode("PickFlowerLayer", 3.0f);
         game.wait(3.5f);
         return flowers;
     },
     [](GameDriver&, Node* node, const IdleHintGesture& gesture) {
         auto* game = static_cast<PickFlowerLayer*>(node);
         ASSERT_EQ(gesture.size(), 1u);
         bool wanted = false;
         for (Node* child : game->getChildren()) {
             auto* flower = dynamic_cast<ItemBase*>(child);
             // Other children fail the cast and flowers that take no touch are passed over, so the
             // hint must point at one that can be picked now.
             if (flower != nullptr && flower->isTouchable() && inside(flower, gesture[0].from)) {
                 // The user data holds the flower's kind as a number stored in the pointer itself,
                 // not an address. It goes through intptr_t because a pointer may be wider than an
                 // int.
                 const int kind = static_cast<int>(reinterpret_cast<intptr_t>(flower->getUserData()));
                 wanted = wanted || PickFlowerLayer::_checkIfRightColor(kind, game->getTarget());
             }
         }
         EXPECT_TRUE(wanted) << "the tap is on no flower the cloud wants";
     }},
    {"hopping game",
     [](GameDriver& game, Player& player) -> Node* {
         // Null only when both fail: if the walk does not end on the first screen named, the
         // hopping game itself is still waited for.
         if (!player.walkInto(Place::Boat, "LandGameLayer") && !player.waitForHopGame()) {
             return nullptr;
         }
         game.wait(2.0f);
         return game.mainLayer();
     },
     [](GameDriver&, Node* screen, const IdleHintGesture& gesture) {
         BarrierLayer* grid = static_cast<HopGameLayer*>(screen)->getGrid();
         ASSERT_EQ(gesture.size(), 1u);
         EXPECT_EQ(gesture[0].kind, IdleHintStep::Kind::Column);
         int inColumn = 0;
         for (int col = 0; col < BarrierLayer::kColumns; ++col) {
             for (int row = 0; row < BarrierLayer::kRows; ++row) {
                 Barrier* stone = grid->getBarrier(col, row);
                 // A stone is next when its current step equals its touchable step. Every stone of
                 // the grid is compared, so one lit wrongly fails as surely as one left dark.
                 const bool next = stone->getCurrentStep() == stone->getTouchableStep();
                 const bool lit = gesture[0].area.containsPoint(GameDriver::centreOf(stone));
                 EXPECT_EQ(lit, next) << "stone " << col << ", " << row;
                 inColumn += lit ? 1 : 0;
             }
         }
         EXPECT_EQ(inColumn, BarrierLayer::kRows) << "the whole column lights, never one stone";
         // The finger rests on the column's top edge, on no stone of it.
         EXPECT_GE(gesture[0].from.y, gesture[0].area.getMaxY() - 1.0f);
     }},
    {"reward board",
     [](GameDriver& game, Player& player) -> Node* {
         // The board is earned by playing: the patient is opened and treated, and the reward that
         // follows is waited for.
         RescueRoleLayer* patient = openPatient(game, player);
         if (patient == nullptr || !player.treat(patient->getTool(), patient->getOverlays())) {
             return nullptr;
         }
         player.waitForBoard();
         return game.find("GameOverBoard");
     },
     [](GameDriver&, Node* node, const IdleHintGesture& gesture) {
         ASSERT_EQ(gesture.size(), 1u);
         EXPECT_TRUE(inside(static_cast<GameOverBoard*>(node)->getNextButton(), gesture[0].from));
     }},
};

// The road fixture already brings gtest's Test class, so only the parameter interface is added;
// TestWithParam would bring a second Test base.
class IdleHintOnEveryScreen : public IdleHintRoad, public ::testing::WithParamInterface<ScreenRow> {};

TEST_P(IdleHintOnEveryScreen, ShowsTheNextGestureAfterSixSecondsAgainAfterTenAndGoesAtATouch)
{
    const ScreenRow& row = GetParam();
    play([&row](GameDriver& game) {
        Player player(game);
        Node* target = row.reach(game, player);
        ASSERT_NE(target, nullptr) << "could not reach the " << row.name << ", on " << game.screen();
        IdleHint* hint = waitWithoutTouching(game);
        ASSERT_NE(hint, nullptr);
        // Comes before followTheHand, which plays the hint to its end.
        row.check(game, target, hint->getGesture());
        followTheHand(game, hint);
        // It comes back 10 s after it came, and goes at the first touch.
        for (float waited = 0; waited < 10.0f && !showing(game); waited += GameDriver::kFrameStep) {
            // The limit counts from the moment the hand faded, while the pause runs from when it
            // came, so the second hint is due well before the 10 s are over.
            game.frames(1);
        }
        ASSERT_TRUE(showing(game)) << "no second hint";
        game.tap(kNothingThere);
        // No frame is run after the tap, so the hand must be gone by the time the finger is up.
        EXPECT_FALSE(showing(game)) << "the hand is still there after a touch";
    });
}

INSTANTIATE_TEST_SUITE_P(Screens, IdleHintOnEveryScreen, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<ScreenRow>& info) {
                             // gtest takes only letters, digits and underscores in these names, so
                             // "care centre band-aid" becomes "care_centre_band_aid". Names must
                             // stay different after this change, as gtest refuses duplicates. The
                             // cast is needed because isalnum is undefined for negative values.
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

// The pace on one screen: a touch sends the hand away at once, the next comes 6 s after it, then
// 10 s after each hint; never while a question is open, and 6 s after it has been answered.
TEST_F(IdleHintRoad, ATouchSendsItAwayAndADialogKeepsItAway)
{
    play([](GameDriver& game) {
        Player player(game);
        ASSERT_TRUE(player.reachHome());
        ASSERT_NE(waitWithoutTouching(game), nullptr);
        game.tap(kNothingThere);
        EXPECT_FALSE(showing(game)) << "the hand is still there after a touch";

        // Shown 6 s after that touch, then not again for 10 s.
        ASSERT_NE(waitWithoutTouching(game), nullptr);
        for (float waited = 0; waited < 9.8f; waited += GameDriver::kFrameStep) {
            game.frames(1);
            // The hint that has just come is still on screen at first, so the opening 5 s are left
            // out; from there to 9.8 s no hand may show.
            if (waited > 5.0f && showing(game)) {
                ADD_FAILURE() << "a second hint " << waited << " s after the first";
                break;
            }
        }
        // Brings the total to about 10.2 s, so the second hint is pinned between 9.8 s and there.
        game.wait(0.4f);
        EXPECT_TRUE(showing(game)) << "no second hint 10 s after the first";

        game.back();
        ASSERT_TRUE(player.waitForQuestion());
        EXPECT_FALSE(showing(game));
        // 13 s is longer than both the 6 s after a touch and the 10 s between hints, so either
        // clock would show up here if it ran on.
        for (float waited = 0; waited < 13.0f; waited += GameDriver::kFrameStep) {
            game.frames(1);
            ASSERT_FALSE(showing(game)) << "the hand over a question, " << waited << " s after it opened";
        }
        // The question is answered with no, so the game stays on the home screen for what follows.
        ASSERT_TRUE(player.answer(false));
        ASSERT_NE(waitWithoutTouching(game), nullptr);

        // The hand over the play button keeps no touch from it.
        auto* home = dynamic_cast<HomeScene*>(game.mainLayer());
        ASSERT_TRUE(showing(game));
        ASSERT_TRUE(game.tap(home->getPlayButton()));
        EXPECT_TRUE(game.waitForScreen("GameSelectLayer")) << "the play button did not work under the hand";
    });
}

// A photo taken while the hand shows is of the screen alone.
TEST_F(IdleHintRoad, APhotoNeverHoldsTheHand)
{
    play([](GameDriver& game) {
        Player player(game);
        ASSERT_TRUE(player.reachHome() && player.openMap());
        IdleHint* hint = waitWithoutTouching(game);
        ASSERT_NE(hint, nullptr);
        // Waits for full opacity, as a half-faded palm would not match the skin colour. The first
        // condition ends the loop should the hint finish before that.
        while (hint->isShowing() && hint->getHand()->getOpacity() < 255) {
            game.frames(1);
        }
        const Vec2 palm = hint->getHand()->convertToWorldSpace(kPalm);
        // Proves that this point shows the hand right now. Without it, finding no skin in the
        // photo at the end would prove nothing.
        ASSERT_TRUE(skin(game.colourAt(palm))) << "the hand is not on the screen";

        std::string photo;
        ASSERT_TRUE(ScreenCapture::saveScreenToAlumn(game.mainLayer(), &photo));
        SDL_Surface* raw = IMG_Load(photo.c_str());
        ASSERT_NE(raw, nullptr) << photo << ": " << IMG_GetError();
        // RGBA32 stores red, green, blue and alpha in that byte order on every machine, four bytes
        // a pixel, whatever format the file had. The conversion makes a new surface, so the loaded
        // one can be freed at once.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        ASSERT_NE(rgba, nullptr);
        engine::Director* director = engine::Director::getInstance();
        const Vec2 origin = director->getVisibleOrigin();
        const engine::Size size = director->getVisibleSize();
        // Turns the layout point into a pixel by its share of the visible area. The height is
        // flipped because image rows count from the top. With a visible area of 1024 x 768 at
        // origin zero and a photo of 512 x 384, the point (256, 576) becomes pixel (128, 96).
        const int x = static_cast<int>((palm.x - origin.x) / size.width * static_cast<float>(rgba->w));
        const int y = static_cast<int>((1.0f - (palm.y - origin.y) / size.height) * static_cast<float>(rgba->h));
        // Rows are stepped by the pitch and not by width times four, since SDL may pad them.
        const auto* pixel = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
        // The colours are copied out before the surface that holds them is freed.
        const std::array<int, 3> inPhoto{pixel[0], pixel[1], pixel[2]};
        SDL_FreeSurface(rgba);
        EXPECT_FALSE(skin(inPhoto)) << "the photo shows the hand: " << inPhoto[0] << ", " << inPhoto[1] << ", "
                                    << inPhoto[2];
    });
}

// Switched off by a parent (kept in the store): no hand on any screen, however long one waits.
TEST_F(IdleHintRoad, SwitchedOffInTheStoreShowsNothing)
{
    // The switch is stored in a run of its own, so the second one starts with the hand already
    // off.
    play([](GameDriver&) { IdleHintSwitch::setStoredOn(false); });
    play([](GameDriver& game) {
        Player player(game);
        ASSERT_TRUE(player.reachHome());
        // 8 s is past the 6 s after which a hand would come, here and again on the map.
        game.wait(8.0f);
        ASSERT_TRUE(player.openMap());
        game.wait(8.0f);
        // Stricter than a hidden hand: no hint node may be on stage at all.
        EXPECT_EQ(hintOf(game), nullptr);
        // The log reaches back to the launch, so a hint shown on the home screen would be found
        // here too.
        EXPECT_FALSE(game.logged("IdleHint::show"));
    });
}

} // namespace
} // namespace e2e
