// The workshop end to end: a hive chosen, a colour not yet won sends the child to a hopping game
// that awards exactly that colour, next comes back to the workshop, the colour now paints the
// hive, and the flower game fills the honey pot and ends on the reward board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Classes/Component/ItemBase.h"
#include "Classes/Component/RectMenu.h"
#include "Classes/Component/ScrawlTexture.h"
#include "Classes/Reward/GameOverBoard.h"
#include "Classes/Reward/ItemManager.h"
#include "Classes/Scene/GameController.h"
#include "Classes/Work/BeeHomeLayer.h"
#include "Classes/Work/PickFlowerLayer.h"
#include "Classes/Work/WorkLayer.h"
#include "Classes/util/DRScrollView.h"
#include "Player.h"
#include "RoadTest.h"
#include "engine/render/Image.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ControlButton.h"

namespace e2e {
namespace {

class BeehiveRoad : public RoadTest {};

// One number serves as the item's tag in the menu, as the number given to itemName for the store
// key, and as the argument of paintColor, so all the checks below speak of the same colour.
constexpr int kColour = 3;

// Returns null when the running screen is not the workshop, when the index has no hive, or when no
// board appears within three seconds. The result of the tap is not looked at; what counts is
// whether the board comes up.
BeeHomeLayer* openHive(GameDriver& game, int index)
{
    auto* workshop = dynamic_cast<WorkLayer*>(game.mainLayer());
    // The null check has to come first, as the second half reads from the workshop. A negative
    // index turns into a huge size_t in the cast and is refused by the same comparison.
    if (workshop == nullptr || static_cast<size_t>(index) >= workshop->getHiveButtons().size()) {
        return nullptr;
    }
    // The hives drop in one after another.
    game.wait(2.0f);
    game.tap(workshop->getHiveButtons()[static_cast<size_t>(index)].get());
    auto* board = dynamic_cast<BeeHomeLayer*>(game.waitForNode("BeeHomeLayer", 3.0f));
    // The node is found as soon as it is on the stage, so the board gets two more seconds before a
    // caller taps on it.
    if (board != nullptr) {
        game.wait(2.0f);
    }
    return board;
}

// The colours' button on the board's category strip.
bool showColours(GameDriver& game, BeeHomeLayer* board)
{
    // A tag is not unique across the stage, so the tag alone does not decide. From each button the
    // walk climbs through its parents, and only one that has the category scroll view above it
    // counts.
    for (engine::Node* node : game.findAll("ControlButton")) {
        for (engine::Node* up = node; up != nullptr; up = up->getParent()) {
            if (up == static_cast<engine::Node*>(board->getCategoryScroll()) &&
                node->getTag() == BeeHomeLayer::kColorCategory) {
                game.tap(node);
                game.wait(1.2f);
                // The answer comes from the board's own state after the tap, so a button that was
                // hit without changing the category gives false.
                return board->getCategory() == BeeHomeLayer::kColorCategory;
            }
        }
    }
    return false;
}

// The item is looked up by tag and not by its place in the list. Null means either that the board
// has no item menu at the moment or that no item carries the number.
engine::Node* colourItem(BeeHomeLayer* board, int number)
{
    if (board->getItemMenu() == nullptr) {
        return nullptr;
    }
    for (engine::Node* item : board->getItemMenu()->getChildren()) {
        if (item->getTag() == number) {
            return item;
        }
    }
    return nullptr;
}

// Sum of the differences of the three channels, from 0 for the same colour to 765 for black
// against white. For example (250, 200, 10) against (240, 190, 40) gives 10 + 10 + 30 = 50.
int distance(const std::array<int, 3>& a, const engine::Color3B& b)
{
    return std::abs(a[0] - b.r) + std::abs(a[1] - b.g) + std::abs(a[2] - b.b);
}

// The middle of what is drawn on the paint texture (the hive), on screen.
bool hiveMiddle(ScrawlTexture* texture, engine::Vec2& out)
{
    engine::Image* image = texture->makeImage();
    if (image == nullptr) {
        return false;
    }
    // The box starts inside out, so the first solid pixel sets all four sides. If none is found,
    // right is still -1, which is the sign for an empty texture further down.
    int left = image->getWidth();
    int right = -1;
    int top = image->getHeight();
    int bottom = -1;
    for (int y = 0; y < image->getHeight(); ++y) {
        for (int x = 0; x < image->getWidth(); ++x) {
            // Only nearly opaque pixels count, so soft edges do not widen the box.
            if (image->getPixel(x, y).a > 200) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        return false;
    }
    // The texture's sprite is drawn by the texture itself, in its pixels; image rows run from the top.
    engine::Sprite* sprite = texture->getSprite();
    // The middle row is taken from the height to turn it into a coordinate that grows upwards.
    // With a sprite 400 high and solid rows 100 to 200, the middle row 150 becomes y = 250.
    engine::Vec2 pixel((left + right) * 0.5f, sprite->getContentSize().height - (top + bottom) * 0.5f);
    // Two steps: the sprite's transform leads from its pixels to the texture node's coordinates,
    // and the node then leads on to the screen.
    out = texture->convertToWorldSpace(sprite->getNodeToParentTransform().apply(pixel));
    return true;
}

// Taps the flowers the cloud asks for until the game has had them all.
void pickWantedFlowers(GameDriver& game, PickFlowerLayer* flowers)
{
    const TargetFlowersType target = flowers->getTarget();
    const int needed = PickFlowerLayer::neededFlowers(target);
    // Each round taps every matching flower on the stage and then gives the deliveries two seconds
    // to count. After four rounds it gives up, and the check at the end reports the shortfall
    // without stopping the caller.
    for (int round = 0; round < 4 && flowers->getDeliveredCount() < needed; ++round) {
        for (engine::Node* node : game.findAll("ItemBase")) {
            // The user data pointer holds the kind itself as a number, not an address, so it is
            // converted back and never followed.
            int kind = static_cast<int>(reinterpret_cast<intptr_t>(node->getUserData()));
            // The search covers the whole stage, so the parent check keeps out items that do not
            // sit directly on this layer.
            if (node->getParent() == flowers && PickFlowerLayer::_checkIfRightColor(kind, target)) {
                game.tap(node);
            }
        }
        game.wait(2.0f);
    }
    EXPECT_EQ(flowers->getDeliveredCount(), needed);
}

TEST_F(BeehiveRoad, LockedColourWonInAHoppingGamePaintsTheHiveAndTheFlowerGameEndsOnTheBoard)
{
    play([](GameDriver& game) {
        Player player(game);
        const std::string colour = BeeHomeLayer::itemName(BeeHomeLayer::kColorCategory, kColour);
        ASSERT_TRUE(player.walkInto(Place::Work, "WorkLayer")) << game.screen();
        BeeHomeLayer* board = openHive(game, 0);
        ASSERT_NE(board, nullptr);
        ASSERT_TRUE(showColours(game, board));
        engine::Node* locked = colourItem(board, kColour);
        ASSERT_NE(locked, nullptr);
        EXPECT_EQ(locked->getOpacity(), BeeHomeLayer::kLockedOpacity) << "a colour not won yet shows faded";
        ASSERT_TRUE(game.tap(locked));
        ASSERT_TRUE(player.waitForHopGame()) << game.screen();

        ASSERT_TRUE(player.winHopGame());
        EXPECT_EQ(player.waitForBoard(), colour);
        EXPECT_TRUE(GameDriver::stored(colour));
        ASSERT_TRUE(player.leaveBoard(true));
        ASSERT_TRUE(game.waitForScreen("WorkLayer")) << "a beehive reward leads back to the workshop";

        // The hopping game and the reward board came in between, so the board and its items are
        // looked up anew. The earlier pointers belong to a workshop that has been left.
        board = openHive(game, 0);
        ASSERT_NE(board, nullptr);
        ASSERT_TRUE(showColours(game, board));
        engine::Node* won = colourItem(board, kColour);
        ASSERT_NE(won, nullptr);
        EXPECT_EQ(won->getOpacity(), 255);
        ASSERT_TRUE(game.tap(won));
        EXPECT_NE(won->getChildByTag(BeeHomeLayer::kTickTag), nullptr) << "the chosen colour is ticked";

        // A stroke across the middle of the hive paints it in that colour.
        const engine::Color3B paint = BeeHomeLayer::paintColor(kColour);
        engine::Vec2 middle;
        // The point is measured once and then used for the strokes and for every colour reading,
        // so all of them speak of the same spot.
        ASSERT_TRUE(hiveMiddle(board->getDrawBoard(), middle));
        int before = distance(game.colourAt(middle), paint);
        // The finger goes down on the middle and sweeps 60 points to either side for up to ten
        // seconds of play. It stops once the middle is within 60 of the paint, as an exact match
        // is not asked for.
        EXPECT_TRUE(game.rub(middle, middle, 60.0f, 10.0f, [&] { return distance(game.colourAt(middle), paint) < 60; }))
            << "before the strokes " << before << ", now " << distance(game.colourAt(middle), paint);
        // Here the drawn colour itself is kept, not the ideal paint, so the comparison after the
        // background can be exact.
        const std::array<int, 3> painted = game.colourAt(middle);
        player.visitBackground();
        // colourAt reads what was drawn last, so a fresh frame is needed before the colour is read
        // again.
        game.frames(1);
        EXPECT_EQ(game.colourAt(middle), painted) << "the paint is still on the hive";

        // Next: the flower game, then the honey pot and the board.
        ASSERT_TRUE(game.tap(board->getNextButton()));
        auto* flowers = dynamic_cast<PickFlowerLayer*>(game.waitForNode("PickFlowerLayer", 3.0f));
        ASSERT_NE(flowers, nullptr);
        game.wait(4.0f);
        player.visitBackground();
        pickWantedFlowers(game, flowers);
        std::string reward = player.waitForBoard(12.0f);
        ASSERT_TRUE(ItemManager::isRewardItemName(reward)) << reward;
        EXPECT_TRUE(GameDriver::stored(reward));
        // The colour was won earlier in this same run, so this board has to give something else.
        EXPECT_NE(reward, colour);

        // Play again brings the hives back to choose from.
        ASSERT_TRUE(player.leaveBoard(false));
        game.wait(1.5f);
        EXPECT_EQ(game.screen(), "WorkLayer");
        EXPECT_EQ(game.find("BeeHomeLayer"), nullptr);
        // A different hive from the first one, to show that the choice is open again.
        EXPECT_NE(openHive(game, 1), nullptr);
    });
}

TEST_F(BeehiveRoad, HoneyWithoutPaintEndsOnTheBoardWhoseNextLeadsOn)
{
    play([](GameDriver& game) {
        Player player(game);
        ASSERT_TRUE(player.walkInto(Place::Work, "WorkLayer")) << game.screen();
        BeeHomeLayer* board = openHive(game, 2);
        ASSERT_NE(board, nullptr);
        ASSERT_TRUE(game.tap(board->getNextButton()));
        auto* flowers = dynamic_cast<PickFlowerLayer*>(game.waitForNode("PickFlowerLayer", 3.0f));
        ASSERT_NE(flowers, nullptr);
        game.wait(4.0f);
        pickWantedFlowers(game, flowers);
        std::string reward = player.waitForBoard(12.0f);
        ASSERT_TRUE(ItemManager::isRewardItemName(reward)) << reward;
        EXPECT_TRUE(GameDriver::stored(reward));
        ASSERT_TRUE(player.leaveBoard(true));
        // rfind with position 0 tests for a prefix only. "Work/color/13.png" leads to the
        // workshop, "Dress/weijin/15.png" to the dress room.
        const char* next = reward.rfind("Work/", 0) == 0 ? "WorkLayer" : "DressLayer";
        EXPECT_TRUE(game.waitForScreen(next)) << reward << " led to " << game.screen();
    });
}

} // namespace
} // namespace e2e
