/*
 * Delivers each touch to the registered handlers and remembers who holds it. A began event offers
 * the touch down the sorted list and records claims by id; moves, ends and cancellations then go
 * only to handlers whose claim still stands. Callbacks may add, remove or reorder handlers, so a
 * dispatch walks a copy of the list and checks the removed flag before calling a handler.
 * Receivers removed meanwhile are released when the outermost dispatch ends.
 */
#include "engine/input/TouchDispatcher.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {

bool TouchDispatcher::Handler::claims(int id) const
{
    return std::find(claimedIds.begin(), claimedIds.end(), id) != claimedIds.end();
}

bool TouchDispatcher::Handler::dropClaim(int id)
{
    return std::erase(claimedIds, id) > 0;
}

TouchDispatcher::DispatchScope::DispatchScope(TouchDispatcher& dispatcher) : m_dispatcher(dispatcher)
{
    ++m_dispatcher.m_dispatchDepth;
}

TouchDispatcher::DispatchScope::~DispatchScope()
{
    // Only the outermost scope releases. A callback that feeds in touches itself raises the depth
    // to 2, and falling back to 1 must leave the outer loop's receivers alive.
    if (--m_dispatcher.m_dispatchDepth > 0) {
        return;
    }
    // Releasing may destroy a handler whose destructor calls back in; take the list first.
    std::vector<Ref*> releases;
    releases.swap(m_dispatcher.m_pendingReleases);
    for (Ref* ref : releases) {
        ref->release();
    }
}

TouchDispatcher* TouchDispatcher::getInstance()
{
    static TouchDispatcher* instance = new TouchDispatcher();
    return instance;
}

TouchDispatcher::Handler* TouchDispatcher::findHandler(const TouchDelegate* delegate) const
{
    for (const auto& handler : m_handlers) {
        if (handler->delegate == delegate) {
            return handler.get();
        }
    }
    return nullptr;
}

void TouchDispatcher::sortHandlers()
{
    // std::sort may shuffle equal elements, so the serial, which differs for each registration,
    // settles ties.
    std::sort(m_handlers.begin(), m_handlers.end(), [](const auto& a, const auto& b) {
        if (a->priority != b->priority) {
            return a->priority < b->priority;
        }
        return a->serial < b->serial;
    });
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallows)
{
    if (delegate == nullptr) {
        log("TouchDispatcher: null handler not registered");
        return;
    }
    if (findHandler(delegate) != nullptr) {
        log("TouchDispatcher: handler %p is already registered", static_cast<void*>(delegate));
        return;
    }
    auto handler = std::make_shared<Handler>();
    handler->delegate = delegate;
    // Null for a receiver that is not a Ref; releaseLater skips that null on removal.
    handler->retained = dynamic_cast<Ref*>(delegate);
    if (handler->retained != nullptr) {
        handler->retained->retain();
    }
    handler->priority = priority;
    handler->swallows = swallows;
    handler->serial = m_nextSerial++;
    m_handlers.push_back(std::move(handler));
    sortHandlers();
}

// Gives back the reference taken at registration. During a dispatch it is queued instead, because
// the receiver's own method may still be on the call stack.
void TouchDispatcher::releaseLater(Ref* ref)
{
    if (ref == nullptr) {
        return;
    }
    if (m_dispatchDepth > 0) {
        m_pendingReleases.push_back(ref);
        return;
    }
    ref->release();
}

void TouchDispatcher::detach(Handler& handler)
{
    // List copies held by running dispatches share this Handler object, so the flag reaches them
    // too.
    handler.removed = true;
    const std::vector<int> claimed = std::move(handler.claimedIds);
    handler.claimedIds.clear();
    for (int id : claimed) {
        // A touch stays live while another handler claims it: if two hold touch 3, removing the
        // first keeps the entry and removing the second erases it.
        if (!isClaimedByAnyone(id)) {
            m_liveTouches.erase(id);
        }
    }
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate)
{
    auto it = std::find_if(m_handlers.begin(), m_handlers.end(),
                           [&](const auto& handler) { return handler->delegate == delegate; });
    if (it == m_handlers.end()) {
        return;
    }
    // Keeps the entry valid after the erase; detach and the release still need it.
    std::shared_ptr<Handler> handler = *it;
    m_handlers.erase(it);
    detach(*handler);
    releaseLater(handler->retained);
}

void TouchDispatcher::removeAllDelegates()
{
    HandlerList handlers;
    // With the list emptied first, detach finds no remaining claimer and forgets the claimed
    // touches. All handlers are marked removed before the first release, since a destructor run by
    // it may call back in.
    handlers.swap(m_handlers);
    for (const auto& handler : handlers) {
        detach(*handler);
    }
    for (const auto& handler : handlers) {
        releaseLater(handler->retained);
    }
}

void TouchDispatcher::setPriority(TouchDelegate* delegate, int priority)
{
    Handler* handler = findHandler(delegate);
    if (handler == nullptr) {
        return;
    }
    handler->priority = priority;
    sortHandlers();
}

bool TouchDispatcher::isRegistered(const TouchDelegate* delegate) const
{
    return findHandler(delegate) != nullptr;
}

size_t TouchDispatcher::getDelegateCount() const
{
    return m_handlers.size();
}

bool TouchDispatcher::isTouchClaimedBy(const TouchDelegate* delegate, const Touch* touch) const
{
    const Handler* handler = findHandler(delegate);
    return handler != nullptr && touch != nullptr && handler->claims(touch->getId());
}

bool TouchDispatcher::releaseClaimedTouch(TouchDelegate* delegate, const Touch* touch)
{
    Handler* handler = findHandler(delegate);
    if (handler == nullptr || touch == nullptr) {
        return false;
    }
    // Only the claim goes; the entry in m_liveTouches is left for the touch's end to clear.
    return handler->dropClaim(touch->getId());
}

void TouchDispatcher::touchesBegan(const std::vector<Touch*>& touches)
{
    dispatchEvent(touches, Phase::Began);
}

void TouchDispatcher::touchesMoved(const std::vector<Touch*>& touches)
{
    dispatchEvent(touches, Phase::Moved);
}

void TouchDispatcher::touchesEnded(const std::vector<Touch*>& touches)
{
    dispatchEvent(touches, Phase::Ended);
}

void TouchDispatcher::touchesCancelled(const std::vector<Touch*>& touches)
{
    dispatchEvent(touches, Phase::Cancelled);
}

void TouchDispatcher::dispatchEvent(const std::vector<Touch*>& touches, Phase phase)
{
    // One scope spans the whole list of touches, so a receiver removed during the first touch is
    // not released before the last one is handled.
    DispatchScope scope(*this);
    for (Touch* touch : touches) {
        if (touch == nullptr) {
            continue;
        }
        if (phase == Phase::Began) {
            dispatchBegan(touch);
        } else {
            dispatchFollowUp(touch, phase);
        }
    }
}

void TouchDispatcher::dispatchBegan(Touch* touch)
{
    const RefPtr<Touch> guard(touch); // handlers may drop the last other reference
    const int id = touch->getId();
    auto stale = m_liveTouches.find(id);
    if (stale != m_liveTouches.end()) {
        // Holds the old touch while the cancellation erases its map entry.
        RefPtr<Touch> old = stale->second;
        log("TouchDispatcher: touch %d began again before it ended; the old one is cancelled", id);
        dispatchFollowUp(old.get(), Phase::Cancelled);
    }
    m_liveTouches[id] = touch;

    // Handlers added meanwhile wait for the next touch; removed ones are skipped.
    const HandlerList snapshot = m_handlers;
    // With handlers at priorities -1, 0 and 5, where the first declines and the second claims and
    // swallows, the third never hears of the touch.
    for (const auto& handler : snapshot) {
        if (handler->removed) {
            continue;
        }
        if (!handler->delegate->touchBegan(touch)) {
            continue;
        }
        // A handler may remove itself inside touchBegan and still return true: no claim is
        // recorded then, yet the touch still counts as swallowed if it swallows.
        if (!handler->removed && !handler->claims(id)) {
            handler->claimedIds.push_back(id);
        }
        if (handler->swallows) {
            break;
        }
    }
    // A touch nobody holds needs no end: forget it now.
    if (!isClaimedByAnyone(id)) {
        m_liveTouches.erase(id);
    }
}

bool TouchDispatcher::isClaimedByAnyone(int id) const
{
    return std::any_of(m_handlers.begin(), m_handlers.end(), [&](const auto& handler) { return handler->claims(id); });
}

void TouchDispatcher::dispatchFollowUp(Touch* touch, Phase phase)
{
    const RefPtr<Touch> guard(touch);
    const int id = touch->getId();
    const bool finishing = phase != Phase::Moved;
    const HandlerList snapshot = m_handlers;
    for (const auto& handler : snapshot) {
        // The claim is checked at call time, so a claim withdrawn by an earlier handler holds.
        if (handler->removed || !handler->claims(id)) {
            continue;
        }
        // Dropped before the callback, so a nested end or cancellation of the same id cannot reach
        // this handler a second time.
        if (finishing) {
            handler->dropClaim(id);
        }
        switch (phase) {
        // Not reached: dispatchEvent sends began touches to dispatchBegan. The case only completes
        // the switch.
        case Phase::Began:
            break;
        case Phase::Moved:
            handler->delegate->touchMoved(touch);
            break;
        case Phase::Ended:
            handler->delegate->touchEnded(touch);
            break;
        case Phase::Cancelled:
            handler->delegate->touchCancelled(touch);
            break;
        }
        if (handler->swallows) {
            break;
        }
    }
    if (finishing) {
        forgetTouch(id);
    }
}

void TouchDispatcher::forgetTouch(int id)
{
    // Goes through the current list, not the snapshot; a leftover claim would make the next touch
    // with this id look claimed.
    for (const auto& handler : m_handlers) {
        handler->dropClaim(id);
    }
    m_liveTouches.erase(id);
}

} // namespace engine
