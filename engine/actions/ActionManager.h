// Runs the actions of every node on the scene clock; pausable per node.
// An action runs until it is done or stopped; actions may start or stop others while they step.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager() = default;
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target (retaining the action). `paused` is the target's state when
    // it has none yet; a target already known keeps its own.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    // Drops the target and its pause state (a node that is being destroyed).
    void forgetTarget(Node* target);
    void removeAll();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    // Steps every action of every unpaused target by dt; finished actions are stopped and dropped.
    void update(float dt);

private:
    // One target's actions. While the manager steps, slots are emptied rather than erased, so the
    // indices being walked stay valid; the empty slots are swept after the step.
    struct Entry {
        Node* target = nullptr;
        std::vector<RefPtr<Action>> actions;
        bool paused = false;
        bool forgotten = false; // the target is gone; swept after the step
        bool holes = false;     // some slots are empty
    };

    Entry* find(const Node* target) const;
    Entry& entryFor(Node* target, bool paused);
    void stopSlot(Entry& entry, size_t index);
    void stopAll(Entry& entry);
    void sweep();

    // Looked up by the calls that name a target, never by the per-frame step.
    std::unordered_map<const Node*, Entry*> m_byTarget;
    // Owns the entries, in the order their targets first got an action: the step's order.
    std::vector<std::unique_ptr<Entry>> m_order;
    // Actions stopped during the step, kept alive until it ends (one may be stepping right now).
    std::vector<RefPtr<Action>> m_stopped;
    bool m_stepping = false;
};

} // namespace engine
