/*
 * Reports how a dragged tool's working area meets a list of target rectangles held in world
 * coordinates. Each counted move adds time and distance to the record of the target under the
 * area, and the delegate hears of entering, staying and leaving; on release it is asked about the
 * targets under the area once more. Rectangles and records share one index per target, while the
 * retained nodes serve to rebuild the rectangles and to look targets up.
 */
#include "Classes/Component/TargetRectMoveItem.h"

#include <algorithm>

#include "Classes/util/NodeHelper.h"
#include "engine/base/Log.h"

namespace {

// Only the origin goes through the node's transform; the size is the content size times the
// factors given. A 200 x 100 node with factors of 0.5 gives a 100 x 50 box, whatever the scale of
// its parents.
engine::Rect worldBoxOf(const engine::Node* node, float scaleX, float scaleY)
{
    const engine::Size size = node->getContentSize();
    return engine::Rect(node->convertToWorldSpace(engine::Vec2::zero()),
                        engine::Size(size.width * scaleX, size.height * scaleY));
}

// The clock wraps at 32 bits; the difference of two nearby readings is still right.
int64_t millisBetween(int32_t earlier, int32_t later)
{
    // Subtracted as unsigned because signed overflow is undefined. From 2147483647 to the wrapped
    // reading -2147483648 the result is 1 ms.
    return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

} // namespace

TargetRectMoveItem* TargetRectMoveItem::create(const std::string& file)
{
    return engine::createAutoreleased<TargetRectMoveItem>(file);
}

void TargetRectMoveItem::setTargetRectMoveItemDelegate(TargetRectMoveItemDelegate* delegate)
{
    setMovableItemDelegate(delegate);
    // Not retained, so the delegate must outlive the item or be replaced before it goes.
    m_pTargetDelegate = delegate;
}

void TargetRectMoveItem::addTargetRect(const engine::Rect& worldRect)
{
    m_vTargetRects.push_back(worldRect);
    // Grows together with the rectangles, so that one index reaches both.
    m_vTargetParams.push_back(TargetRectMoveItemParam{});
}

void TargetRectMoveItem::addTargetRect(engine::Node* node)
{
    if (node == nullptr) {
        return;
    }
    // A snapshot: a node that moves or scales later keeps this box until updateTargetRects. A node
    // 200 wide at scale 0.5 counts as 200 here and as 100 after that call.
    m_vTargetRects.push_back(worldBoxOf(node, 1.0f, 1.0f));
    m_vTargetParams.push_back(TargetRectMoveItemParam{});
    m_vTargetNodes.emplace_back(node);
}

void TargetRectMoveItem::addTargetRects(const std::vector<engine::Node*>& nodes)
{
    for (engine::Node* node : nodes) {
        addTargetRect(node);
    }
}

void TargetRectMoveItem::updateTargetRects()
{
    m_vTargetRects.clear();
    m_vTargetParams.clear();
    for (const auto& node : m_vTargetNodes) {
        m_vTargetRects.push_back(worldBoxOf(node.get(), node->getScaleX(), node->getScaleY()));
        m_vTargetParams.push_back(TargetRectMoveItemParam{});
    }
}

void TargetRectMoveItem::removeTargetRect(int index)
{
    engine::log("removeTargetRect-> %d, %d", index, static_cast<int>(m_vTargetNodes.size()));
    if (index < 0 || index >= getTargetCount()) {
        return;
    }
    const auto at = static_cast<size_t>(index);
    // Later targets move down by one: with index 1 of four removed, the former 2 answers to 1.
    // Callers must look their indexes up again.
    m_vTargetRects.erase(m_vTargetRects.begin() + index);
    if (at < m_vTargetParams.size()) {
        m_vTargetParams.erase(m_vTargetParams.begin() + index);
    }
    if (at < m_vTargetNodes.size()) {
        m_vTargetNodes.erase(m_vTargetNodes.begin() + index);
    }
    // Forgetting the current target keeps the next move from reporting that the tool left a target
    // which is gone.
    if (index == m_iCurrentTargetIndex) {
        m_iCurrentTargetIndex = -1;
    }
}

void TargetRectMoveItem::removeTargetRect(engine::Node* node)
{
    // Takes the first match, so a node added twice loses one entry per call.
    auto found = std::find_if(m_vTargetNodes.begin(), m_vTargetNodes.end(),
                              [node](const engine::RefPtr<engine::Node>& held) { return held.get() == node; });
    if (node == nullptr || found == m_vTargetNodes.end()) {
        return;
    }
    removeTargetRect(static_cast<int>(found - m_vTargetNodes.begin()));
}

engine::Node* TargetRectMoveItem::getTargetNode(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_vTargetNodes.size())) {
        return nullptr;
    }
    return m_vTargetNodes[static_cast<size_t>(index)].get();
}

engine::Rect TargetRectMoveItem::_getAcionRectWolrd() const
{
    return engine::Rect(convertToWorldSpace(m_actionRectLocal.origin), m_actionRectLocal.size);
}

bool TargetRectMoveItem::touchBegan(engine::Touch* touch)
{
    if (!MovableItem::touchBegan(touch)) {
        return false;
    }
    // Starts the clock for the first counted step, which would otherwise include the time since
    // the previous drag.
    m_iLastMoveTime = NodeHelper::milliSecondNow();
    return true;
}

void TargetRectMoveItem::touchMoved(engine::Touch* touch)
{
    // The base class goes first, so the area is tested where this move has left the tool.
    MovableItem::touchMoved(touch);
    // Counted even when the tool is switched off and stays put.
    _countMoveOnTargets(touch);
}

void TargetRectMoveItem::touchEnded(engine::Touch* touch)
{
    MovableItem::touchEnded(touch);
    _reportRelease();
}

void TargetRectMoveItem::touchCancelled(engine::Touch* touch)
{
    MovableItem::touchCancelled(touch);
    _reportRelease();
}

void TargetRectMoveItem::_touchEndDoing()
{
    MovableItem::_touchEndDoing();
    if (m_pTargetDelegate != nullptr) {
        m_pTargetDelegate->itemTouchEndDoing(this);
    }
}

void TargetRectMoveItem::_countMoveOnTargets(const engine::Touch* touch)
{
    const engine::Rect area = _getAcionRectWolrd();
    // The first target in list order wins: when the area covers 1 and 3, only 1 is counted and
    // reported.
    for (int i = 0; i < getTargetCount(); ++i) {
        if (!m_vTargetRects[static_cast<size_t>(i)].intersectsRect(area)) {
            continue;
        }
        const int32_t now = NodeHelper::milliSecondNow();
        TargetRectMoveItemParam& param = m_vTargetParams[static_cast<size_t>(i)];
        param.stepDistance = touch->getDelta().length();
        param.totalDistance += param.stepDistance;
        // Measured from the last counted move, not from the last move: touched at 1000 ms and
        // first over a target at 1500 ms, the step is 0.5 s. The totals carry on into the next
        // drag, since a new touch does not clear them.
        param.stepTimeInSecond = static_cast<float>(millisBetween(m_iLastMoveTime, now)) / 1000.0f;
        param.totalTimeInSecond += param.stepTimeInSecond;
        m_iLastMoveTime = now;
        // Copied because the move-out callback below may change the target list and leave the
        // reference dangling.
        const TargetRectMoveItemParam record = param;
        if (m_pTargetDelegate != nullptr) {
            // Going straight from target 0 to target 2 reports leaving 0 first, then the move in
            // 2.
            if (i != m_iCurrentTargetIndex && m_iCurrentTargetIndex != -1) {
                m_pTargetDelegate->itemDidMoveOutTargetRect(this, m_iCurrentTargetIndex);
            }
            m_pTargetDelegate->itemDidMovedInTargetRect(this, i, record);
        }
        // Set after the callbacks, so a delegate that asks for the current target meanwhile still
        // gets the previous one.
        m_iCurrentTargetIndex = i;
        return;
    }
    if (m_iCurrentTargetIndex == -1) {
        return;
    }
    if (m_pTargetDelegate != nullptr) {
        m_pTargetDelegate->itemDidMoveOutTargetRect(this, m_iCurrentTargetIndex);
    }
    // Leaving is reported once; further moves over no target return early above.
    m_iCurrentTargetIndex = -1;
}

void TargetRectMoveItem::_reportRelease()
{
    if (m_pTargetDelegate == nullptr) {
        return;
    }
    // The return has only been started: the area is still where the finger let go.
    const engine::Rect area = _getAcionRectWolrd();
    int found = -1;
    for (int i = 0; i < getTargetCount(); ++i) {
        if (!m_vTargetRects[static_cast<size_t>(i)].intersectsRect(area)) {
            continue;
        }
        found = i;
        // Unlike the drag, a release offers every target under the area in turn until the delegate
        // accepts one. If all are refused, found is still set and the call for no target is not
        // made.
        if (m_pTargetDelegate->itemDidEndedInTargetRect(this, i)) {
            break;
        }
    }
    if (found == -1) {
        m_pTargetDelegate->itemDidEndNoneofTargetRect(this);
    }
}
