/*
 * Lays out menu items around the menu's origin and lets one touch at a time choose among them.
 * touchBegan accepts a touch only over a usable item and sets m_tracking; moves pass the item
 * under the finger to selectItem, which keeps at most one item selected. The end activates the
 * item it finishes on, while a cancel or leaving the stage only unselects it. m_selectedItem is a
 * plain pointer, so removeChild must clear it when that item goes.
 */
#include "engine/ui/Menu.h"

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"

namespace engine {

Menu* Menu::create()
{
    return createAutoreleased<Menu>();
}

Menu* Menu::create(std::initializer_list<MenuItem*> items)
{
    return createWithArray(std::vector<MenuItem*>(items));
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items)
{
    return createAutoreleased<Menu>(items);
}

bool Menu::init()
{
    return init({});
}

bool Menu::init(const std::vector<MenuItem*>& items)
{
    Layer::init();
    setTouchPriority(kDefaultTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    // Placed by its lower-left corner at the centre of the layout space, so that items at (0, 0)
    // sit in the middle of the screen.
    Size win = Director::getInstance()->getWinSize();
    setPosition(Vec2(win.width * 0.5f, win.height * 0.5f));
    int z = 0;
    // Null entries are skipped without using up a z value, so the remaining items keep consecutive
    // ones.
    for (MenuItem* item : items) {
        if (item != nullptr) {
            addChild(item, z++);
        }
    }
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void Menu::addChild(Node* child, int zOrder, int tag)
{
    // A child of another type is only logged and still added; items() and itemForTouch pass over
    // it.
    if (dynamic_cast<MenuItem*>(child) == nullptr && child != nullptr) {
        log("Assert failed: %s", "Menu only supports MenuItem objects as children");
    }
    Layer::addChild(child, zOrder, tag);
}

void Menu::removeChild(Node* child, bool cleanup)
{
    if (child != nullptr && dynamic_cast<MenuItem*>(child) == nullptr) {
        log("Assert failed: %s", "Menu only supports MenuItem objects as children");
    }
    if (child != nullptr && child == m_selectedItem) {
        m_selectedItem = nullptr;
    }
    Layer::removeChild(child, cleanup);
}

std::vector<MenuItem*> Menu::items() const
{
    std::vector<MenuItem*> result;
    for (Node* child : getChildren()) {
        if (auto* item = dynamic_cast<MenuItem*>(child)) {
            result.push_back(item);
        }
    }
    return result;
}

void Menu::alignItemsHorizontally()
{
    alignItemsHorizontallyWithPadding(kDefaultPadding);
}

void Menu::alignItemsHorizontallyWithPadding(float padding)
{
    std::vector<MenuItem*> list = items();
    // Starting at minus one padding leaves gaps only between items. Widths 100 and 60 with padding
    // 10 give -10 + 110 + 70 = 170, so x starts at -85 and the middles land at -35 and 55. An
    // empty menu moves nothing.
    float width = -padding;
    for (MenuItem* item : list) {
        width += item->getContentSize().width * item->getScaleX() + padding;
    }
    float x = -width / 2.0f;
    for (MenuItem* item : list) {
        float w = item->getContentSize().width * item->getScaleX();
        item->setPosition(Vec2(x + w / 2.0f, 0.0f));
        x += w + padding;
    }
}

void Menu::alignItemsVertically()
{
    alignItemsVerticallyWithPadding(kDefaultPadding);
}

void Menu::alignItemsVerticallyWithPadding(float padding)
{
    std::vector<MenuItem*> list = items();
    // Heights 40 and 20 with padding 10 give a total of 70: y starts at 35 and the middles land at
    // 15 and -25.
    float height = -padding;
    for (MenuItem* item : list) {
        height += item->getContentSize().height * item->getScaleY() + padding;
    }
    // The first item goes on top.
    float y = height / 2.0f;
    for (MenuItem* item : list) {
        float h = item->getContentSize().height * item->getScaleY();
        item->setPosition(Vec2(0.0f, y - h / 2.0f));
        y -= h + padding;
    }
}

MenuItem* Menu::itemForTouch(Touch* touch) const
{
    if (touch == nullptr) {
        return nullptr;
    }
    const std::vector<Node*>& children = getChildren();
    // Goes backwards through the children, so where items overlap the later child gets the touch.
    // Hidden and disabled items are passed over and do not block one beneath them.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item == nullptr || !item->isVisible() || !item->isEnabled()) {
            continue;
        }
        if (item->containsWorldPoint(touch->getLocation())) {
            return item;
        }
    }
    return nullptr;
}

void Menu::selectItem(MenuItem* item)
{
    // Staying on the same item does nothing, so selected() runs once on entering it and not at
    // each move.
    if (item == m_selectedItem) {
        return;
    }
    if (m_selectedItem != nullptr) {
        m_selectedItem->unselected();
    }
    m_selectedItem = item;
    if (m_selectedItem != nullptr) {
        m_selectedItem->selected();
    }
}

bool Menu::touchBegan(Touch* touch)
{
    // While one touch is tracked, further touches are refused, so they cannot change the
    // selection.
    if (m_tracking || !m_enabled || !isVisibleInTree()) {
        return false;
    }
    MenuItem* item = itemForTouch(touch);
    if (item == nullptr) {
        return false;
    }
    m_tracking = true;
    // Resetting first makes selectItem call selected() even if the pointer already named this
    // item.
    m_selectedItem = nullptr;
    selectItem(item);
    return true;
}

void Menu::touchMoved(Touch* touch)
{
    if (!m_tracking) {
        return;
    }
    selectItem(itemForTouch(touch));
}

void Menu::touchEnded(Touch* touch)
{
    if (!m_tracking) {
        return;
    }
    m_tracking = false;
    // The finger lifted over the item it ends on; moving off every item activates nothing.
    selectItem(itemForTouch(touch));
    MenuItem* item = m_selectedItem;
    if (item == nullptr) {
        return;
    }
    // activate may remove the menu or the item, so both are held until it returns. The selection
    // is cleared beforehand, leaving the menu ready for a new touch while the action runs.
    RefPtr<Menu> keep(this);
    RefPtr<MenuItem> keepItem(item);
    item->unselected();
    m_selectedItem = nullptr;
    item->activate();
}

void Menu::touchCancelled(Touch* touch)
{
    if (!m_tracking) {
        return;
    }
    m_tracking = false;
    selectItem(nullptr);
}

void Menu::onExit()
{
    // Ends a touch in progress without activating anything, so the item does not stay selected if
    // the menu is shown again.
    if (m_tracking) {
        selectItem(nullptr);
        m_tracking = false;
    }
    Layer::onExit();
}

} // namespace engine
