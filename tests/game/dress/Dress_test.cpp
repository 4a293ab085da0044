/*
 * Checks the dressing room from the naming of its pictures up to the finished screen. The first
 * tests work on the names and on a bare figure. The later ones open a DressLayer and tap real
 * buttons: a category tap rebuilds the strip of pieces, and a piece tap either dresses the figure
 * or, for a locked piece, stores its key and leaves for a game. Whether a piece is won comes from
 * ItemManager and the requested key is kept in GameController, both reached through getInstance,
 * so a test sets up its unlocks before the strip that should show them is built.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/Component/RectMenu.h"
#include "Classes/Dress/DressLayer.h"
#include "Classes/Dress/DressModel.h"
#include "Classes/Reward/ItemManager.h"
#include "Classes/Scene/GameController.h"
#include "Classes/util/DRScrollView.h"
#include "Classes/util/STVisibleRect.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/MenuItemSprite.h"
#include "support/ActivityTestSupport.h"

namespace {

using engine::LogRing;
using engine::Vec2;

class DressTest : public engine::test::ActivityTest {
protected:
    void TearDown() override
    {
        // The key lives in a shared controller, not in the layer. Left in place, it would reach
        // the next test, and the one with won pieces expects it to be empty.
        GameController::getInstance()->requestKey.clear();
        ActivityTest::TearDown();
    }

    DressLayer* room()
    {
        DressLayer* layer = DressLayer::create();
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and cannot be used
        // in a function that returns a pointer.
        EXPECT_NE(layer, nullptr);
        stage->addChild(layer);
        advance(1.1f); // the strip has scrolled to its top
        return layer;
    }

    // Pieces are tagged from 1, the same number as in their file names. The result is null when
    // the strip has no such piece.
    static engine::MenuItemSprite* piece(DressLayer* layer, int n)
    {
        return dynamic_cast<engine::MenuItemSprite*>(layer->getItemMenu()->getChildByTag(n));
    }

    // Scrolls piece n into the strip's window and taps it.
    void tapPiece(DressLayer* layer, int n)
    {
        DRScrollView* strip = layer->getItemStrip();
        // The offset places the piece at half the window's height, since a tap on a piece outside
        // the window would not count. Piece 7 of the wings stands at 180 * 9 + 75 = 1695, so the
        // container is shifted by half the window height minus 1695.
        strip->setContentOffset(Vec2(0, strip->getViewSize().height * 0.5f - piece(layer, n)->getPositionY()));
        tap(worldOf(piece(layer, n)));
    }

    // A button's tag is the value of its part. The wait at the end lets the new strip finish
    // scrolling, so a piece can be tapped straight afterwards.
    void tapCategory(DressLayer* layer, DressModelPart part)
    {
        engine::Node* button = layer->getCategoryStrip()->getContainer()->getChildByTag(part);
        ASSERT_NE(button, nullptr);
        tap(worldOf(button));
        advance(1.1f);
    }
};

TEST(DressModelNames, PiecesAndIconsFollowTheirPartsFolder)
{
    EXPECT_EQ(DressModel::getDressItemName(kDressModelPartWings, 3), "Dress/chibang/3.png");
    EXPECT_EQ(DressModel::getDressItemName(kDressModelPartBody, 15), "Dress/shenti/15.png");
    std::vector<std::string> icons{"kept"};
    DressModel::getDressItemIconNames(kDressModelPartSkirt, icons);
    ASSERT_EQ(icons.size(), 16u) << "appended to what the list held";
    EXPECT_EQ(icons[0], "kept");
    // The entry that was there before occupies index 0, so icon n sits at index n without any
    // shift.
    for (int n = 1; n <= 15; ++n) {
        EXPECT_EQ(icons[n], "Dress/qunzi/icon/" + std::to_string(n) + ".png");
    }
    for (int part = 0; part < DressModel::kPartCount; ++part) {
        EXPECT_TRUE(ItemManager::isRewardItemName(DressModel::getDressItemName(static_cast<DressModelPart>(part), 1)))
            << "a piece's name is its reward key";
    }
}

TEST_F(DressTest, DressingOnePartTwiceKeepsOneChildShowingTheLatestPiece)
{
    DressModel* figure = DressModel::create("Dress/mifeng.png");
    ASSERT_NE(figure, nullptr);
    stage->addChild(figure);
    figure->onDress(kDressModelPartHat, "Dress/maozi/2.png");
    engine::Sprite* hat = figure->getPiece(kDressModelPartHat);
    ASSERT_NE(hat, nullptr);
    figure->onDress(kDressModelPartHat, "Dress/maozi/9.png");
    EXPECT_EQ(figure->getPiece(kDressModelPartHat), hat) << "the same child takes the new picture";
    // A fresh sprite of the same file shares the cached texture, so equal pointers mean equal
    // pictures.
    EXPECT_EQ(hat->getTexture(), engine::Sprite::create("Dress/maozi/9.png")->getTexture());
    EXPECT_EQ(hat->getPosition(), Vec2(127, 298));
    EXPECT_EQ(hat->getLocalZOrder(), 4);
    // Counts the sprites that carry the hat's tag; each match adds 1. A second dressing that added
    // a child instead of reusing the first would give 2.
    size_t pieces = 0;
    for (engine::Node* child : figure->getChildren()) {
        pieces += dynamic_cast<engine::Sprite*>(child) != nullptr && child->getTag() == kDressModelPartHat;
    }
    EXPECT_EQ(pieces, 1u);
    EXPECT_GE(hat->getChildrenCount(), 1u) << "stars sparkle on the piece";

    const size_t mark = LogRing::mark();
    // There is no such picture. The figure must keep hat 9 and log the name it could not find.
    figure->onDress(kDressModelPartHat, "Dress/maozi/99.png");
    EXPECT_EQ(hat->getTexture(), engine::Sprite::create("Dress/maozi/9.png")->getTexture())
        << "a missing picture changes nothing";
    EXPECT_TRUE(LogRing::containsSince(mark, "DressModel::onDress==>no picture Dress/maozi/99.png"));
}

TEST_F(DressTest, FivePartsAreDrawnBodySkirtScarfWingsHatFromBackToFront)
{
    DressModel* figure = DressModel::create("Dress/mifeng.png");
    stage->addChild(figure);
    // Put on in table order; the drawing order comes from the parts, not from the order of dressing.
    for (int part = 0; part < DressModel::kPartCount; ++part) {
        auto p = static_cast<DressModelPart>(part);
        // Each part gets a different piece number, 1 to 5, from its own folder.
        figure->onDress(p, DressModel::getDressItemName(p, part + 1));
    }
    advance(kFrameStep);
    std::vector<engine::Node*> pieces;
    for (engine::Node* child : figure->getChildren()) {
        // The figure may have children that are not pieces, so the list keeps only tags that are
        // part values.
        if (child->getTag() >= 0 && child->getTag() < DressModel::kPartCount) {
            pieces.push_back(child);
        }
    }
    ASSERT_EQ(pieces.size(), 5u);
    // Sorting by z order gives the order from back to front. The sort is stable, so pieces with
    // the same z order would stay in child order.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](engine::Node* a, engine::Node* b) { return a->getLocalZOrder() < b->getLocalZOrder(); });
    const std::vector<int> backToFront = {kDressModelPartBody, kDressModelPartSkirt, kDressModelPartScarf,
                                          kDressModelPartWings, kDressModelPartHat};
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i]->getTag(), backToFront[i]) << i;
    }
}

TEST_F(DressTest, LockedPiecesAreGreyAndLeadToAHoppingGameWithTheirKeyRequested)
{
    // Won before the room opens, so the first strip, which shows the wings, is already built with
    // piece 2 unlocked.
    ItemManager::getInstance()->setItemUnlock("Dress/chibang/2.png");
    DressLayer* layer = room();
    ASSERT_EQ(layer->getItemMenu()->getChildrenCount(), 15u);
    for (int n = 1; n <= 15; ++n) {
        SCOPED_TRACE(n);
        engine::MenuItemSprite* item = piece(layer, n);
        const bool won = n == 2;
        EXPECT_EQ(item->getOpacity(), won ? 255 : DressLayer::kLockedOpacity);
        EXPECT_EQ(item->getColor(), won ? engine::Color3B::white() : DressLayer::kLockedColor);
        // The displayed opacity is the one used for drawing. Checking it on the image shows that
        // the fading reaches the picture and does not stop at the menu item.
        EXPECT_EQ(item->getNormalImage()->getDisplayedOpacity(), won ? 255 : DressLayer::kLockedOpacity)
            << "the picture itself fades";
        // Piece 1 is at 180 * 15 + 75 = 2775 and piece 15 at 180 + 75 = 255, so higher numbers
        // stand lower.
        EXPECT_EQ(item->getPositionY(), 180.0f * (16 - n) + 75) << "the first piece at the top";
    }

    const size_t mark = LogRing::mark();
    tapPiece(layer, 7);
    EXPECT_TRUE(LogRing::containsSince(mark, "_onDressItemDidSelect lKey = Dress/chibang/7.png"));
    EXPECT_EQ(GameController::getInstance()->requestKey, "Dress/chibang/7.png");
    // Either game is accepted, so the test does not depend on which one is chosen.
    EXPECT_TRUE(LogRing::containsSince(mark, "GameController::enterLandGameScene") ||
                LogRing::containsSince(mark, "GameController::enterRiverGameScene"));
    EXPECT_EQ(layer->getFigure()->getPiece(kDressModelPartWings), nullptr) << "a locked piece is not worn";

    // A second tap while the room fades out changes nothing.
    const size_t again = LogRing::mark();
    tapPiece(layer, 9);
    EXPECT_EQ(GameController::getInstance()->requestKey, "Dress/chibang/7.png");
    // "GameScene" is part of both log lines accepted above, so one search rules out a second start
    // of either game.
    EXPECT_FALSE(LogRing::containsSince(again, "GameScene"));
}

TEST_F(DressTest, AWonPieceGoesOnTheFigureAndEveryCategoryReloadsItsStrip)
{
    // One round of the test: the category to tap, the distance expected between its pieces, and
    // the name of its piece 4, which is unlocked and then tapped.
    struct Case {
        DressModelPart part;
        float spacing;
        const char* key;
    };
    const Case cases[] = {
        {kDressModelPartHat, 160, "Dress/maozi/4.png"},
        {kDressModelPartBody, 130, "Dress/shenti/4.png"},
        {kDressModelPartScarf, 200, "Dress/weijin/4.png"},
        {kDressModelPartSkirt, 240, "Dress/qunzi/4.png"},
        {kDressModelPartWings, 180, "Dress/chibang/4.png"},
        {kDressModelPartWings, 180, "Dress/chibang/4.png"}, // the category already shown reloads too
    };
    DressLayer* layer = room();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Has to come before the category tap, because that tap builds the strip in which piece 4
        // must appear as won.
        ItemManager::getInstance()->setItemUnlock(c.key);
        // Kept just to compare addresses. The old menu is not used after the tap, when the strip
        // has been replaced.
        RectMenu* before = layer->getItemMenu();
        const size_t mark = LogRing::mark();
        tapCategory(layer, c.part);
        EXPECT_TRUE(LogRing::containsSince(mark, "_onCategoryItemDidSelect " + std::to_string(c.part)));
        EXPECT_EQ(LogRing::countSince(mark, "lIconName = "), 15u);
        EXPECT_EQ(layer->getCurrentPart(), c.part);
        EXPECT_NE(layer->getItemMenu(), before) << "a new strip";
        DRScrollView* strip = layer->getItemStrip();
        // Room for the 15 pieces and one more step: the hats need 160 * 16 = 2560.
        EXPECT_EQ(strip->getContainerSize().height, c.spacing * 16);
        // At the smallest offset the container hangs at its lowest, which brings its upper end,
        // where piece 1 stands, into the window.
        EXPECT_EQ(strip->getContentOffset(), strip->minContainerOffset()) << "scrolled to the top";

        tapPiece(layer, 4);
        engine::Sprite* worn = layer->getFigure()->getPiece(c.part);
        ASSERT_NE(worn, nullptr);
        EXPECT_EQ(worn->getTexture(), engine::Sprite::create(c.key)->getTexture());
        // Holds in every round because each tapped piece was unlocked first; a locked one would
        // have left its key here.
        EXPECT_TRUE(GameController::getInstance()->requestKey.empty()) << "a won piece goes nowhere";
    }
}

// The category buttons also stand whole inside their column, clear of the bar's home button.
TEST_F(DressTest, OnEveryScreenThePanelsKeepToTheLeftEdgeAndTheFigureSettlesSixHundredPointsIn)
{
    // Three shapes, 4:3, 16:9 and 16:10. The first equals the design size, the others make the
    // layout differ from it.
    const engine::Size screens[] = {{1024, 768}, {1920, 1080}, {1280, 800}};
    for (const engine::Size& screen : screens) {
        SCOPED_TRACE(screen.width);
        // Must run before the lines below: the layout size given to the director and the design
        // offset are both worked out from this screen.
        namespaceST::STVisibleRect::setupVisibleRect(screen, engine::Size(1024, 768));
        const engine::Size& layout = namespaceST::STVisibleRect::getRealDesignSize();
        engine::Director* director = engine::Director::getInstance();
        director->setFrameSize(screen.width, screen.height);
        director->setDesignResolutionSize(layout.width, layout.height, engine::ResolutionPolicy::NoBorder);
        const Vec2 offset = namespaceST::STVisibleRect::getDesignOffset();

        engine::Scene* scene = DressLayer::scene();
        ASSERT_NE(scene, nullptr);
        director->replaceScene(scene);
        // The director changes scenes with the next frame, so one step is needed before the layer
        // is on show.
        advance(kFrameStep);
        auto* layer = dynamic_cast<DressLayer*>(scene->getChildren().front());
        ASSERT_NE(layer, nullptr);
        // Gives the figure time to finish its slide of 600 points to the left.
        advance(1.8f);
        EXPECT_NEAR(layer->getFigure()->getPositionX(), DressLayer::kFigureStart.x + offset.x - 600, 0.01f);
        // The tolerance covers a bobbing of up to 10 points around the resting height.
        EXPECT_NEAR(layer->getFigure()->getPositionY(), DressLayer::kFigureStart.y + offset.y, 10.01f) << "it bobs";
        engine::Sprite* panel = layer->getCategoryPanel();
        // The panel is placed by its centre, so half its width is taken off to get the left edge.
        EXPECT_NEAR(worldOf(panel).x - panel->getContentSize().width * 0.5f, 0, 0.01f) << "the layout's left edge";
        engine::Sprite* pieces = layer->getItemPanel();
        // The pieces' left edge must equal the category panel's width, which leaves neither a gap
        // nor an overlap.
        EXPECT_NEAR(worldOf(pieces).x - pieces->getContentSize().width * 0.5f, panel->getContentSize().width, 0.01f)
            << "right beside it";

        // The home button's lower edge: its centre height, moved by the design offset, less half
        // the picture's height.
        const float homeBottom =
            706 + offset.y - engine::Sprite::create("UI/btn_home.png")->getContentSize().height * 0.5f;
        DRScrollView* column = layer->getCategoryStrip();
        const float columnBottom = worldOf(column).y;
        for (int part = 0; part < DressModel::kPartCount; ++part) {
            SCOPED_TRACE(part);
            engine::Node* button = column->getContainer()->getChildByTag(part);
            ASSERT_NE(button, nullptr);
            const float half = button->getContentSize().height * 0.5f;
            // Both limits are checked in world coordinates, since button and column have different
            // parents. The upper edge must stay below the home button, and the lower edge may just
            // touch the column's bottom.
            EXPECT_LT(worldOf(button).y + half, homeBottom) << "below the home button";
            EXPECT_GE(worldOf(button).y - half, columnBottom) << "not cut off at the bottom";
        }
    }
}

} // namespace
