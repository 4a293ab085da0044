// A sprite the child can touch: it claims a touch that lands inside its drawn outline (a polygon in
// world coordinates, so rotation and scale count) and forwards every phase to its listeners.
#pragma once

#include <string>
#include <vector>

#include "Classes/Component/Polygon.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDelegate.h"
#include "engine/scene/Sprite.h"

class ItemBase;

// Listens to the touches an item claims. A cancelled touch arrives as itemTouchDidEnded.
class ItemTouchDelegate {
public:
    virtual ~ItemTouchDelegate() = default;
    virtual void itemTouchDidBegan(ItemBase* /*item*/, engine::Touch* /*touch*/) {}
    virtual void itemTouchDidMoved(ItemBase* /*item*/, engine::Touch* /*touch*/) {}
    virtual void itemTouchDidEnded(ItemBase* /*item*/, engine::Touch* /*touch*/) {}
    virtual void itemTouchDidCancel(ItemBase* /*item*/, engine::Touch* /*touch*/) {}
};

class ItemBase : public engine::Sprite, public engine::TouchDelegate {
public:
    ItemBase() = default;
    // Auto-released; nullptr when the picture cannot be loaded.
    static ItemBase* create(const std::string& file);
    bool init(const std::string& file);

    // Off (the default) claims no new touch; a touch already claimed keeps being forwarded.
    void setTouchable(bool touchable) { m_bTouchable = touchable; }
    bool isTouchable() const { return m_bTouchable; }
    // Used when the item registers on entering the stage, and at once when it is registered.
    void setTouchPriority(int priority);
    int getTouchPriority() const { return m_iTouchPriority; }
    // Appends a listener (not owned) unless it is already in the list.
    void addItemTouchDelegate(ItemTouchDelegate* delegate);
    const std::vector<ItemTouchDelegate*>& getItemTouchDelegates() const { return m_vTouchDelegates; }

    // The hit outline in world coordinates: the content box corners, transformed.
    virtual Polygon getPolygon() const;
    // True when the item would claim this touch now: it is touchable and the touch is inside.
    bool isHitBy(const engine::Touch* touch) const;

    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch* touch) override;

    void onEnter() override;
    void onExit() override;

private:
    enum class Phase { Began, Moved, Ended };
    void _tellDelegates(Phase phase, engine::Touch* touch);

    std::vector<ItemTouchDelegate*> m_vTouchDelegates;
    int m_iTouchPriority = 0;
    bool m_bTouchable = false;
};
