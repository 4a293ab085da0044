// Hands the host's touches to targeted handlers in priority order (lower numbers first, equal
// priorities in registration order); a handler claims a touch, and a swallowing claimer hides it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDelegate.h"

namespace engine {

class TouchDispatcher {
public:
    static TouchDispatcher* getInstance();

    // Registers a handler. A handler that is also a Ref is retained while it is registered and
    // released when it is removed; any other handler is held as a plain pointer and must remove
    // itself before it is destroyed. Registering a handler twice is ignored (logged).
    // swallows: a touch this handler claims is hidden from every handler after it.
    void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallows);
    // Drops the handler and forgets the touches it had claimed; it gets no further calls, even
    // from a dispatch in progress. A retained handler is released once no dispatch is running.
    void removeDelegate(TouchDelegate* delegate);
    void removeAllDelegates();
    // Moves a registered handler; among equal priorities it keeps its registration order.
    // A dispatch in progress finishes in the order it started with.
    void setPriority(TouchDelegate* delegate, int priority);

    bool isRegistered(const TouchDelegate* delegate) const;
    size_t getDelegateCount() const;
    // Touches are identified by id: true while the handler holds a claim on the touch's id.
    bool isTouchClaimedBy(const TouchDelegate* delegate, const Touch* touch) const;
    // Withdraws the handler's claim: the rest of that touch (moves, end) goes to nobody for it.
    // True when there was a claim to withdraw.
    bool releaseClaimedTouch(TouchDelegate* delegate, const Touch* touch);

    // The host's entries, one call per event; every touch of the list is dispatched on its own.
    // A touch that begins with the id of a touch whose end never came cancels that stale touch
    // first (its claimers get touchCancelled), so a lost end never blocks later touches.
    // Claimed touches are retained until their end: the host may drop its own references.
    void touchesBegan(const std::vector<Touch*>& touches);
    void touchesMoved(const std::vector<Touch*>& touches);
    void touchesEnded(const std::vector<Touch*>& touches);
    void touchesCancelled(const std::vector<Touch*>& touches);

private:
    enum class Phase { Began, Moved, Ended, Cancelled };

    struct Handler {
        TouchDelegate* delegate = nullptr;
        Ref* retained = nullptr;
        int priority = 0;
        bool swallows = false;
        uint64_t serial = 0;
        bool removed = false;
        std::vector<int> claimedIds;

        bool claims(int id) const;
        bool dropClaim(int id);
    };
    using HandlerList = std::vector<std::shared_ptr<Handler>>;

    // Counts nested dispatches; retained handlers removed meanwhile are released when it ends.
    class DispatchScope {
    public:
        explicit DispatchScope(TouchDispatcher& dispatcher);
        ~DispatchScope();
        DispatchScope(const DispatchScope&) = delete;
        DispatchScope& operator=(const DispatchScope&) = delete;

    private:
        TouchDispatcher& m_dispatcher;
    };

    TouchDispatcher() = default;
    Handler* findHandler(const TouchDelegate* delegate) const;
    void sortHandlers();
    void detach(Handler& handler);
    void releaseLater(Ref* ref);

    void dispatchEvent(const std::vector<Touch*>& touches, Phase phase);
    void dispatchBegan(Touch* touch);
    void dispatchFollowUp(Touch* touch, Phase phase);
    void forgetTouch(int id);
    bool isClaimedByAnyone(int id) const;

    HandlerList m_handlers;                     // sorted by (priority, serial)
    std::map<int, RefPtr<Touch>> m_liveTouches; // claimed and not yet ended, by id
    uint64_t m_nextSerial = 0;
    int m_dispatchDepth = 0;
    std::vector<Ref*> m_pendingReleases;
};

} // namespace engine
