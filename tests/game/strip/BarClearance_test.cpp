// Nothing a child can choose shows under the bar's home and camera buttons, on any screen shape:
// the dress room's pieces, the care centre's band-aids, the beehive board's items.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Classes/Care/CareRoleLayer.h"
#include "Classes/Dress/DressLayer.h"
#include "Classes/Scene/ButtonsLayer.h"
#include "Classes/Work/BeeHomeLayer.h"
#include "Classes/util/DRScrollView.h"
#include "Classes/util/STVisibleRect.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/MenuItemSprite.h"
#include "support/ActivityTestSupport.h"

namespace {

using engine::Rect;
using engine::Size;
using engine::Vec2;

// Turns a node's local box into world points from two opposite corners. Taking the minimum and the
// absolute difference keeps the result right when a negative scale swaps the corners; a rotated
// node would need all four. The size is passed in because a strip is measured by its view size and
// other nodes by their content size.
Rect worldBox(const engine::Node* node, const Size& size)
{
    const Vec2 a = node->convertToWorldSpace(Vec2::zero());
    const Vec2 b = node->convertToWorldSpace(Vec2(size.width, size.height));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// More than a sliver in common.
bool overlap(const Rect& a, const Rect& b)
{
    // Boxes that lie apart give a negative width or height here. Two that share half a point along
    // one edge give 0.5, which the 1-point threshold ignores.
    const float w = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
    const float h = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
    return w > 1.0f && h > 1.0f;
}

class BarClearanceTest : public engine::test::ActivityTest {
protected:
    void useScreen(const Size& screen)
    {
        // Comes first because the design size given to the director below is read back from it.
        namespaceST::STVisibleRect::setupVisibleRect(screen, Size(1024, 768));
        const Size& layout = namespaceST::STVisibleRect::getRealDesignSize();
        engine::Director* director = engine::Director::getInstance();
        director->setFrameSize(screen.width, screen.height);
        director->setDesignResolutionSize(layout.width, layout.height, engine::ResolutionPolicy::NoBorder);
    }
    // Every entry of the strip that shows through its window stays clear of home and camera.
    void expectClear(DRScrollView* strip, ButtonsLayer* bar)
    {
        // A fatal assertion leaves only this helper, so the calling test goes on to its next
        // chooser.
        ASSERT_NE(strip, nullptr);
        ASSERT_NE(strip->getContainer(), nullptr);
        const Rect window = worldBox(strip, strip->getViewSize());
        const engine::Node* buttons[] = {bar->getHomeButton(), bar->getCameraButton()};
        int shown = 0;
        for (engine::Node* entry : strip->getContainer()->getChildren()) {
            const Rect box = worldBox(entry, entry->getContentSize());
            // An entry scrolled out of the window cannot be seen, so where it lies does not
            // matter.
            if (!overlap(box, window)) {
                continue;
            }
            ++shown;
            // Only the part inside the window is compared. An entry cut off by the window's edge
            // may reach under a button without showing there.
            const Rect seen = box.intersection(window);
            for (const engine::Node* button : buttons) {
                EXPECT_FALSE(overlap(seen, worldBox(button, button->getContentSize())))
                    << "entry " << entry->getTag() << " under the button with tag " << button->getTag();
            }
        }
        // Without this count an empty strip, or one with its entries out of view, would pass with
        // nothing compared.
        EXPECT_GE(shown, 2) << "the strip still shows its entries";
    }
};

TEST_F(BarClearanceTest, NoChooserLiesUnderTheBarOnAnyScreenShape)
{
    // The width to height ratios are 1.33, 1.78 and 1.25: the shape of the 1024 x 768 design, a
    // wider one and a narrower one.
    const Size screens[] = {{1024, 768}, {1920, 1080}, {1280, 1024}};
    for (const Size& screen : screens) {
        SCOPED_TRACE(screen.width);
        useScreen(screen);
        {
            SCOPED_TRACE("dress room");
            engine::Scene* scene = DressLayer::scene();
            ASSERT_NE(scene, nullptr);
            engine::Director::getInstance()->replaceScene(scene);
            advance(1.8f);
            auto* room = dynamic_cast<DressLayer*>(scene->getChildren().front());
            ASSERT_NE(room, nullptr);
            ButtonsLayer* bar = nullptr;
            for (engine::Node* child : room->getChildren()) {
                // Keeps the first bar found; the cast gives null for the other children.
                bar = bar != nullptr ? bar : dynamic_cast<ButtonsLayer*>(child);
            }
            ASSERT_NE(bar, nullptr);
            expectClear(room->getItemStrip(), bar);
        }
        // The other two choosers are tried in a bare scene with one shared bar, made anew for each
        // screen so that it is laid out for that size.
        engine::Scene* scene = engine::Scene::create();
        engine::Director::getInstance()->replaceScene(scene);
        ButtonsLayer* bar = ButtonsLayer::create();
        scene->addChild(bar, 10);
        {
            SCOPED_TRACE("care centre, band-aids");
            CareRoleLayer* patient = CareRoleLayer::createWithIssueType(kCareRoleIssueHurt);
            ASSERT_NE(patient, nullptr);
            scene->addChild(patient);
            advance(1.5f);
            expectClear(patient->getBandageStrip(), bar);
            // Taken out so that the next chooser is measured alone with the bar.
            patient->removeFromParent();
        }
        {
            SCOPED_TRACE("beehive board");
            BeeHomeLayer* board = BeeHomeLayer::createHomeIndex(1);
            ASSERT_NE(board, nullptr);
            scene->addChild(board);
            advance(1.5f);
            expectClear(board->getItemScroll(), bar);
            board->removeFromParent();
        }
    }
}

} // namespace
