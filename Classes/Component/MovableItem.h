// A touch item the child drags with a finger. It follows the finger while its centre stays on the
// visible screen, shows a "moving" picture while held, and can glide back to where it started.
#pragma once

#include <string>

#include "Classes/Component/ItemBase.h"
#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"

class MovableItem;

// Hears the touch phases (as a touch listener) and the end of a return.
class MovableItemDelegate : public ItemTouchDelegate {
public:
    virtual void ItemDidBackToStartLocation(MovableItem* /*item*/) {}
};

enum MovableItemState : int {
    kMovableItemStateInit = 0,
    kMovableItemStateMoving = 1,
    kMovableItemStateBacking = 2,
};

enum TouchEndHandleType : int {
    kTouchEndHandleNone = 0,
    kTouchEndHandleInertia = 1,
    kTouchEndHandleBackToStart = 2,
};

class MovableItem : public ItemBase {
public:
    static constexpr float kBackDuration = 0.2f;

    MovableItem() = default;
    // Auto-released; nullptr when the picture cannot be loaded.
    static MovableItem* create(const std::string& file);
    bool init(const std::string& file);

    // The delegate becomes a touch listener too; not owned.
    void setMovableItemDelegate(MovableItemDelegate* delegate);
    MovableItemDelegate* getMovableItemDelegate() const { return m_pMovableDelegate; }
    // Shown at once when the item is being held.
    void setMovingName(const std::string& file);
    const std::string& getMovingName() const { return m_sMovingName; }
    const std::string& getStillName() const { return m_sStillName; }
    void setStartLocation(const engine::Vec2& location) { m_startLocation = location; }
    const engine::Vec2& getStartLocation() const { return m_startLocation; }
    void setTouchEndHandleType(int type) { m_iTouchEndHandleType = type; }
    int getTouchEndHandleType() const { return m_iTouchEndHandleType; }
    // The visible screen in world coordinates, fixed at creation.
    const engine::Rect& getMoveRect() const { return m_moveRect; }
    int getState() const { return m_iState; }

    // A 0.2 s glide to the start location; a second request during a return is ignored.
    void backToStartLocation();
    void changeToMoving();

    // A grab during a return interrupts the return and the item follows the finger; a touch that
    // misses the item leaves the return alone.
    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch* touch) override;

protected:
    // What happens when the finger lifts: the touch-end handle type decides.
    virtual void _touchEndDoing();

private:
    void _inertiaFront() {}
    void _changeToBacking();
    void _changeToInit();
    void _itemBackEnd();
    void _stopBackAction();
    void _showPicture(const std::string& file);

    MovableItemDelegate* m_pMovableDelegate = nullptr;
    engine::Vec2 m_startLocation;
    engine::Rect m_moveRect;
    engine::RefPtr<engine::Action> m_backAction; // the running return, empty otherwise
    int m_iTouchEndHandleType = kTouchEndHandleNone;
    std::string m_sStillName;
    std::string m_sMovingName;
    int m_iState = kMovableItemStateInit;
};
