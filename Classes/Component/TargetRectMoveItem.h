// The tool of every treatment step: a movable item with a working area of its own and a list of
// target nodes. While dragged it reports which target the working area is over and how much time
// and distance went into it; when the finger lifts it reports the target it was released over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Classes/Component/MovableItem.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

class TargetRectMoveItem;

// Work counted on one target during the current drag.
struct TargetRectMoveItemParam {
    float totalTimeInSecond = 0.0f;
    float stepTimeInSecond = 0.0f;
    float totalDistance = 0.0f;
    float stepDistance = 0.0f;
};

class TargetRectMoveItemDelegate : public MovableItemDelegate {
public:
    virtual void itemDidMovedInTargetRect(TargetRectMoveItem* /*item*/, int /*index*/,
                                          TargetRectMoveItemParam /*param*/)
    {
    }
    // The working area left the target (or went over another one).
    virtual void itemDidMoveOutTargetRect(TargetRectMoveItem* /*item*/, int /*index*/) {}
    // True stops the search for further targets under the released tool.
    virtual bool itemDidEndedInTargetRect(TargetRectMoveItem* /*item*/, int /*index*/) { return false; }
    virtual void itemDidEndNoneofTargetRect(TargetRectMoveItem* /*item*/) {}
    // The tool has done its own touch-end work (a return has been started).
    virtual void itemTouchEndDoing(TargetRectMoveItem* /*item*/) {}
};

class TargetRectMoveItem : public MovableItem {
public:
    TargetRectMoveItem() = default;
    // Auto-released; nullptr when the picture cannot be loaded.
    static TargetRectMoveItem* create(const std::string& file);

    // The delegate also becomes the return delegate and a touch listener; not owned.
    void setTargetRectMoveItemDelegate(TargetRectMoveItemDelegate* delegate);
    TargetRectMoveItemDelegate* getTargetRectMoveItemDelegate() const { return m_pTargetDelegate; }
    // The working area, in the tool's own content coordinates.
    void setActionRectLocal(const engine::Rect& rect) { m_actionRectLocal = rect; }
    const engine::Rect& getActionRectLocal() const { return m_actionRectLocal; }

    // A target without a node (left out of updateTargetRects).
    void addTargetRect(const engine::Rect& worldRect);
    // The node is retained; its rectangle is its unscaled content box in world coordinates.
    void addTargetRect(engine::Node* node);
    // Null entries are skipped.
    void addTargetRects(const std::vector<engine::Node*>& nodes);
    // Rebuilds the rectangles (with the nodes' own scale) and zeroes the records.
    void updateTargetRects();
    void removeTargetRect(int index);
    void removeTargetRect(engine::Node* node);
    // nullptr when index is not below the number of target nodes.
    engine::Node* getTargetNode(int index) const;

    int getTargetCount() const { return static_cast<int>(m_vTargetRects.size()); }
    const engine::Rect& getTargetRect(int index) const { return m_vTargetRects.at(static_cast<size_t>(index)); }
    const TargetRectMoveItemParam& getTargetParam(int index) const
    {
        return m_vTargetParams.at(static_cast<size_t>(index));
    }
    int getCurrentTargetIndex() const { return m_iCurrentTargetIndex; }
    // The working area in world coordinates: its origin is transformed, its size is not.
    engine::Rect _getAcionRectWolrd() const;

    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch* touch) override;

protected:
    void _touchEndDoing() override;

private:
    void _countMoveOnTargets(const engine::Touch* touch);
    void _reportRelease();

    engine::Rect m_actionRectLocal;
    std::vector<engine::Rect> m_vTargetRects;
    std::vector<TargetRectMoveItemParam> m_vTargetParams;
    std::vector<engine::RefPtr<engine::Node>> m_vTargetNodes;
    TargetRectMoveItemDelegate* m_pTargetDelegate = nullptr;
    int m_iCurrentTargetIndex = -1;
    // Clock reading (ms) of the last counted move or of the touch start.
    int32_t m_iLastMoveTime = 0;
};
