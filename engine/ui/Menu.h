// A layer of menu items that takes touches: the item under the finger is highlighted and is
// activated when the finger lifts over it. Priority -128 and swallowing by default; both settable.
// Its touch operations are public so that a layer that captures touches can hand them on.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/scene/Layer.h"
#include "engine/ui/MenuItem.h"

namespace engine {

class Touch;

class Menu : public Layer {
public:
    static constexpr int kDefaultTouchPriority = -128;

    Menu() = default;
    static Menu* create();
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    bool init();
    bool init(const std::vector<MenuItem*>& items);

    // Only menu items belong in a menu; anything else is logged (and still added).
    using Node::addChild;
    void addChild(Node* child, int zOrder, int tag) override;
    void removeChild(Node* child, bool cleanup = true) override;

    // A disabled menu claims no touches.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    bool isTracking() const { return m_tracking; }
    MenuItem* getSelectedItem() const { return m_selectedItem; }

    // Items in a row or a column through the menu's origin, in child order.
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);

    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;

    void onExit() override;

protected:
    // The visible, enabled item under the touch, the last-drawn first; nullptr for none.
    MenuItem* itemForTouch(Touch* touch) const;
    void selectItem(MenuItem* item);

    static constexpr float kDefaultPadding = 5.0f;

private:
    std::vector<MenuItem*> items() const;

    MenuItem* m_selectedItem = nullptr; // a child, not owned
    bool m_enabled = true;
    bool m_tracking = false;
};

} // namespace engine
