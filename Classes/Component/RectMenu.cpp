/*
 * Follows one touch at a time from touchBegan to its end or cancel, with m_bTracking marking that
 * a touch is held. The selected item is looked up again on each move, and touchEnded activates it
 * only if no move came in between. Every lookup goes through _itemUnder, so the scroll windows
 * limit both the first press and later moves.
 */
#include "Classes/Component/RectMenu.h"

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/input/Touch.h"
#include "engine/ui/ScrollView.h"

RectMenu* RectMenu::createWithArray(const std::vector<engine::MenuItem*>& items)
{
    auto* menu = new RectMenu();
    if (!menu->initWithArray(items)) {
        // The menu is handed to the autorelease pool only after it is set up, so a failed one is
        // deleted directly.
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

bool RectMenu::initWithArray(const std::vector<engine::MenuItem*>& items)
{
    // The engine's menu already lays itself out over the window and adds item i at z-order i.
    if (!engine::Menu::init(items)) {
        return false;
    }
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(false);
    setEnabled(true);
    m_bTracking = false;
    return true;
}

bool RectMenu::_insideScrollWindows(const engine::Vec2& world) const
{
    // The walk goes up to the root because scroll views can be nested, and the point must lie in
    // every clipping one. A view that does not clip hides nothing and is passed over.
    for (const engine::Node* n = getParent(); n != nullptr; n = n->getParent()) {
        const auto* scroll = dynamic_cast<const engine::ScrollView*>(n);
        if (scroll == nullptr || !scroll->isClippingToBounds()) {
            continue;
        }
        engine::Rect window(engine::Vec2::zero(), scroll->getViewSize());
        if (!window.containsPoint(scroll->convertToNodeSpace(world))) {
            return false;
        }
    }
    return true;
}

engine::MenuItem* RectMenu::_itemUnder(engine::Touch* touch) const
{
    if (touch == nullptr || !_insideScrollWindows(touch->getLocation())) {
        return nullptr;
    }
    return itemForTouch(touch);
}

void RectMenu::_checkTracking(const char* event) const
{
    if (!m_bTracking) {
        engine::log("Assert failed: %s", event);
    }
}

bool RectMenu::touchBegan(engine::Touch* touch)
{
    m_bTouchMoved = false;
    // A second finger is refused while the first is held.
    if (m_bTracking || !isEnabled() || !isVisibleInTree()) {
        return false;
    }
    engine::MenuItem* item = _itemUnder(touch);
    if (item == nullptr) {
        return false;
    }
    m_bTracking = true;
    selectItem(item);
    return true;
}

void RectMenu::touchMoved(engine::Touch* touch)
{
    _checkTracking("RectMenu::touchMoved -- invalid state");
    m_bTouchMoved = true;
    // The highlight follows the finger, and goes out when no item is under it.
    selectItem(_itemUnder(touch));
}

void RectMenu::touchEnded(engine::Touch* touch)
{
    _checkTracking("RectMenu::touchEnded -- invalid state");
    // Tracking ends before the item is activated, so a call-back that takes the menu off stage
    // finds no touch left for onExit to clear up.
    m_bTracking = false;
    engine::MenuItem* item = getSelectedItem();
    if (item == nullptr) {
        return;
    }
    // The call-back may rebuild the strip this menu lives in.
    engine::RefPtr<RectMenu> keep(this);
    engine::RefPtr<engine::MenuItem> keepItem(item);
    selectItem(nullptr);
    // Even a move of one point is enough to make the release count as a scroll.
    if (!m_bTouchMoved) {
        item->activate();
    }
}

void RectMenu::touchCancelled(engine::Touch* touch)
{
    _checkTracking("RectMenu::touchCancelled -- invalid state");
    selectItem(nullptr);
    m_bTracking = false;
}

void RectMenu::onExit()
{
    // If the flag stayed set after leaving in mid-touch, touchBegan would refuse new touches when
    // the menu came back.
    if (m_bTracking) {
        selectItem(nullptr);
        m_bTracking = false;
    }
    engine::Menu::onExit();
}
