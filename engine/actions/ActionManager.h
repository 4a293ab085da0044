// Runs the actions of every node on the scene clock; pausable per node.
// An action runs until it is done or stopped; actions may start or stop others while they step.
#pragma once

#include <cstddef>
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
    struct Entry {
        std::vector<RefPtr<Action>> actions;
        bool paused = false;
    };
    void stopAndForget(Entry& entry, size_t index);

    std::unordered_map<const Node*, Entry> m_entries;
    std::vector<Node*> m_order;  // targets in the order they first got an action
};

} // namespace engine
