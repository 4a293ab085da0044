/*
 * Keeps one entry per target node, found by node through m_byTarget and stepped in the order of
 * m_order, and moves the actions of each entry forward once per update. While m_stepping is set,
 * removals empty slots, mark entries as forgotten and park the stopped actions in m_stopped, so
 * the indices and raw pointers update holds stay valid. update then releases the parked actions,
 * clears the flag and lets sweep compact what is left. Outside a step a stopped action's slot goes
 * at once, but an entry that ran empty or lost its node stays until the next update sweeps it.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <utility>

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

namespace engine {

ActionManager::Entry* ActionManager::find(const Node* target) const
{
    auto found = m_byTarget.find(target);
    return found == m_byTarget.end() ? nullptr : found->second;
}

ActionManager::Entry& ActionManager::entryFor(Node* target, bool paused)
{
    // A known target keeps its pause state and the argument is ignored: after pauseTarget on a
    // node, addAction with false still leaves that node paused.
    if (Entry* known = find(target)) {
        return *known;
    }
    auto entry = std::make_unique<Entry>();
    entry->target = target;
    entry->paused = paused;
    // The entry lives on the heap, so the pointer kept in the map survives growth of m_order.
    Entry* raw = entry.get();
    m_order.push_back(std::move(entry));
    m_byTarget.emplace(target, raw);
    return *raw;
}

void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    if (action == nullptr || target == nullptr) {
        return;
    }
    // Stored before it starts, so the entry holds the action while startWithTarget runs.
    entryFor(target, paused).actions.emplace_back(action);
    action->startWithTarget(target);
}

void ActionManager::stopSlot(Entry& entry, size_t index)
{
    // Taken out of its slot before stop, so a stop that calls back into the manager no longer
    // finds this action here, and the local reference keeps it alive until stop returns.
    RefPtr<Action> action = std::move(entry.actions[index]);
    if (m_stepping) {
        // The empty slot keeps later indices in place: with A, B and C, when A stops B, C stays at
        // index 2 and is still stepped this frame.
        entry.holes = true;
    } else {
        entry.actions.erase(entry.actions.begin() + static_cast<std::ptrdiff_t>(index));
    }
    action->stop();
    if (m_stepping) {
        m_stopped.push_back(std::move(action));
    }
}

void ActionManager::stopAll(Entry& entry)
{
    if (!m_stepping) {
        // Swapped out first, because a stop may add or remove actions on this entry and would
        // disturb a loop over entry.actions. What it adds lands in the emptied list and stays.
        std::vector<RefPtr<Action>> actions;
        actions.swap(entry.actions);
        for (auto& action : actions) {
            action->stop();
        }
        return;
    }
    // Actions that a stop starts on this target are new and stay.
    const size_t count = entry.actions.size();
    for (size_t i = 0; i < count; ++i) {
        if (entry.actions[i]) {
            stopSlot(entry, i);
        }
    }
}

void ActionManager::removeAction(Action* action)
{
    if (action == nullptr) {
        return;
    }
    auto stopIn = [this, action](Entry& entry) {
        for (size_t i = 0; i < entry.actions.size(); ++i) {
            if (entry.actions[i].get() == action) {
                stopSlot(entry, i);
                return true;
            }
        }
        return false;
    };
    // Tries the entry of the original target first; the scan over the entries below serves an
    // action that is not found there.
    if (Entry* own = find(action->getOriginalTarget()); own != nullptr && stopIn(*own)) {
        return;
    }
    for (auto& entry : m_order) {
        if (!entry->forgotten && stopIn(*entry)) {
            return;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    Entry* entry = find(target);
    if (entry == nullptr) {
        return;
    }
    // Stops the first match and returns, so further actions with the same tag keep running.
    for (size_t i = 0; i < entry->actions.size(); ++i) {
        if (entry->actions[i] && entry->actions[i]->getTag() == tag) {
            stopSlot(*entry, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    if (Entry* entry = find(target)) {
        stopAll(*entry);
    }
}

void ActionManager::forgetTarget(Node* target)
{
    Entry* entry = find(target);
    if (entry == nullptr) {
        return;
    }
    // Forgotten first, so nothing a stop does can reach the entry of a node that is going away.
    m_byTarget.erase(target);
    entry->forgotten = true;
    stopAll(*entry);
}

void ActionManager::removeAll()
{
    m_byTarget.clear();
    if (m_stepping) {
        for (auto& entry : m_order) {
            entry->forgotten = true;
            stopAll(*entry);
        }
        return;
    }
    // Entries that a stop creates go into the emptied m_order and outlive this call; the old ones
    // end with the local list.
    std::vector<std::unique_ptr<Entry>> entries;
    entries.swap(m_order);
    for (auto& entry : entries) {
        entry->forgotten = true;
        stopAll(*entry);
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    const Entry* entry = find(target);
    if (entry == nullptr) {
        return nullptr;
    }
    for (const auto& action : entry->actions) {
        if (action && action->getTag() == tag) {
            return action.get();
        }
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const
{
    const Entry* entry = find(target);
    if (entry == nullptr) {
        return 0;
    }
    // Slots emptied by a step in progress are not counted; actions of a paused target are.
    return static_cast<size_t>(
        std::count_if(entry->actions.begin(), entry->actions.end(), [](const RefPtr<Action>& a) { return bool(a); }));
}

void ActionManager::pauseTarget(Node* target)
{
    // Makes an entry even for a node without actions, so the pause also holds for actions added
    // later. sweep keeps such an empty entry while it is paused.
    entryFor(target, true).paused = true;
}

void ActionManager::resumeTarget(Node* target)
{
    if (Entry* entry = find(target)) {
        entry->paused = false;
    }
}

bool ActionManager::isTargetPaused(const Node* target) const
{
    const Entry* entry = find(target);
    return entry != nullptr && entry->paused;
}

void ActionManager::update(float dt)
{
    m_stepping = true;
    // Targets and actions added during the step start moving on the next one.
    const size_t targets = m_order.size();
    for (size_t t = 0; t < targets; ++t) {
        // Stays valid if an action adds a target and m_order grows, since the entries sit behind
        // unique_ptr and none is erased before sweep.
        Entry& entry = *m_order[t];
        if (entry.forgotten || entry.paused || entry.actions.empty()) {
            continue;
        }
        // Keeps the node alive while one of its actions removes it from its parent.
        RefPtr<Node> keep(entry.target);
        const size_t count = entry.actions.size();
        for (size_t i = 0; i < count && !entry.forgotten && !entry.paused; ++i) {
            Action* action = entry.actions[i].get();
            if (action == nullptr) {
                continue; // stopped by an earlier action this frame
            }
            action->step(dt);
            // The step may have stopped this very action and emptied its slot, so the slot is
            // compared before isDone is asked; otherwise the action would be stopped twice.
            if (!entry.forgotten && entry.actions[i].get() == action && action->isDone()) {
                stopSlot(entry, i);
            }
        }
    }
    // Released one at a time: a release may end a node, whose end reaches back in here.
    while (!m_stopped.empty()) {
        // Moved out before the release, so a nested call can push to m_stopped. With m_stepping
        // still set, that call parks its actions as during the step, and this loop takes them up
        // too.
        RefPtr<Action> last = std::move(m_stopped.back());
        m_stopped.pop_back();
    }
    m_stepping = false;
    sweep();
}

void ActionManager::sweep()
{
    std::erase_if(m_order, [this](const std::unique_ptr<Entry>& entry) {
        // Its key left the map when it was forgotten and is not erased again here: the same node
        // pointer may by now lead to a newer entry.
        if (entry->forgotten) {
            return true;
        }
        if (entry->holes) {
            std::erase_if(entry->actions, [](const RefPtr<Action>& a) { return !a; });
            entry->holes = false;
        }
        if (entry->actions.empty() && !entry->paused) {
            m_byTarget.erase(entry->target);
            return true;
        }
        return false;
    });
}

} // namespace engine
