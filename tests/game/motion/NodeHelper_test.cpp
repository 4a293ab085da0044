/*
 * Checks the small node helpers one by one: the centre of a node's content, the 32-bit millisecond
 * clock, buttons made from a single picture, and sprites added to a parent. The first two need no
 * drawing surface, while the picture tests set up GL and the asset root before they load anything.
 * The clock test swaps the shared time source and has to restore it.
 */
#include "Classes/util/NodeHelper.h"

#include <gtest/gtest.h>

#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/base/RefPtr.h"
#include "engine/input/Touch.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "support/EngineTestSupport.h"

namespace {

TEST(NodeHelper, CentreOfTheContentInTheNodesOwnPoints)
{
    engine::RefPtr<engine::Node> node(engine::Node::create());
    EXPECT_EQ(NodeHelper::getNodeCenterLocal(node.get()), engine::Vec2(0, 0));
    // The scale of 3 and the position must not enter the result: half of 120 x 45 is (60, 22.5) in
    // the node's own points.
    node->setContentSize(engine::Size(120, 45));
    node->setScale(3.0f);
    node->setPosition(400, 300);
    EXPECT_EQ(NodeHelper::getNodeCenterLocal(node.get()), engine::Vec2(60, 22.5f));
    EXPECT_EQ(NodeHelper::getNodeCenterLocal(nullptr), engine::Vec2(0, 0));
}

// The millisecond count is cut to its low 32 bits and read as signed, so one past 2147483647
// becomes the lowest negative value.
TEST(NodeHelper, MilliSecondNowWrapsToThirtyTwoBits)
{
    struct Case {
        int64_t wallMillis;
        int32_t expected;
    };
    const Case cases[] = {
        {1000, 1000},
        {1766400000123LL, 1168441467}, // a day in 2025, 411 wraps later
        {2147483647LL, 2147483647},
        {2147483648LL, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        engine::Clock::setWallMillisSource([&c] { return c.wallMillis; });
        EXPECT_EQ(NodeHelper::milliSecondNow(), c.expected) << c.wallMillis;
    }
    // The last source refers to a loop variable that is gone by now, so it has to be replaced
    // before the clock is read again.
    engine::Clock::setWallMillisSource(nullptr);
    // The gap is taken unsigned, so it stays right when the count wraps between the two readings:
    // from 2147483647 to the lowest value is a step of 1.
    int32_t first = NodeHelper::milliSecondNow();
    int32_t second = NodeHelper::milliSecondNow();
    // The real clock: nearby readings differ by little.
    EXPECT_LT(static_cast<uint32_t>(second) - static_cast<uint32_t>(first), 1000u);
}

// Gives the path of the node's texture, or an empty string for a node that is no sprite or has no
// texture, so the search for a file name simply fails.
std::string pictureOf(engine::Node* node)
{
    auto* sprite = dynamic_cast<engine::Sprite*>(node);
    return sprite != nullptr && sprite->getTexture() != nullptr ? sprite->getTexture()->getPath() : "";
}

TEST(NodeHelper, AButtonOfOnePictureIsGreyWhilePressedAndWhileDisabled)
{
    ASSERT_TRUE(engine::test::ensureGL(64, 64));
    engine::FileUtils::getInstance()->setAssetRoot(MELLIVO_ASSET_DIR);
    engine::RefPtr<engine::MenuItemSprite> button(NodeHelper::menuItemSprite("UI/btn_home.png"));
    ASSERT_TRUE(button);
    struct Look {
        engine::Node* image;
        engine::Color3B colour;
    };
    const Look looks[] = {
        {button->getNormalImage(), engine::Color3B::white()},
        {button->getSelectedImage(), engine::Color3B{166, 166, 166}},
        {button->getDisabledImage(), engine::Color3B{166, 166, 166}},
    };
    for (const Look& look : looks) {
        ASSERT_NE(look.image, nullptr);
        // The name is searched for within the path, so a folder in front of it does no harm.
        EXPECT_NE(pictureOf(look.image).find("UI/btn_home.png"), std::string::npos);
        EXPECT_EQ(look.image->getColor(), look.colour);
    }
    EXPECT_EQ(button->getContentSize(), button->getNormalImage()->getContentSize());
    // The grey picture shows while the finger is on it and while it is disabled.
    button->selected();
    EXPECT_TRUE(button->getSelectedImage()->isVisible());
    EXPECT_FALSE(button->getNormalImage()->isVisible());
    // The press is ended first, so that what shows next comes from disabling alone.
    button->unselected();
    button->setEnabled(false);
    EXPECT_TRUE(button->getDisabledImage()->isVisible());
    EXPECT_FALSE(button->getNormalImage()->isVisible());
}

TEST(NodeHelper, AddSpriteAddsWithZOrderAndTagOrNothingForAMissingPicture)
{
    ASSERT_TRUE(engine::test::ensureGL(64, 64));
    engine::FileUtils::getInstance()->setAssetRoot(MELLIVO_ASSET_DIR);
    engine::RefPtr<engine::Node> parent(engine::Node::create());
    engine::Sprite* sprite = NodeHelper::AddSprite("UI/btn_home.png", parent.get(), 7, 42);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getParent(), parent.get());
    EXPECT_EQ(sprite->getLocalZOrder(), 7);
    EXPECT_EQ(parent->getChildByTag(42), sprite);
    EXPECT_EQ(NodeHelper::AddSprite("UI/no_such_picture.png", parent.get(), 1, 1), nullptr);
    // The count is still 1, so the missing picture left no empty child behind.
    EXPECT_EQ(parent->getChildrenCount(), 1u);
}

} // namespace
