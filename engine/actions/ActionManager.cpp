#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

namespace engine {

void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    if (action == nullptr || target == nullptr) {
        return;
    }
    auto [it, inserted] = m_entries.try_emplace(target);
    if (inserted) {
        it->second.paused = paused;
        m_order.push_back(target);
    }
    it->second.actions.emplace_back(action);
    action->startWithTarget(target);
}

void ActionManager::stopAndForget(Entry& entry, size_t index)
{
    RefPtr<Action> action = entry.actions[index];
    entry.actions.erase(entry.actions.begin() + static_cast<std::ptrdiff_t>(index));
    action->stop();
}

void ActionManager::removeAction(Action* action)
{
    if (action == nullptr) {
        return;
    }
    for (auto& [target, entry] : m_entries) {
        for (size_t i = 0; i < entry.actions.size(); ++i) {
            if (entry.actions[i].get() == action) {
                stopAndForget(entry, i);
                return;
            }
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    auto found = m_entries.find(target);
    if (found == m_entries.end()) {
        return;
    }
    auto& actions = found->second.actions;
    for (size_t i = 0; i < actions.size(); ++i) {
        if (actions[i]->getTag() == tag) {
            stopAndForget(found->second, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    auto found = m_entries.find(target);
    if (found == m_entries.end()) {
        return;
    }
    std::vector<RefPtr<Action>> actions;
    actions.swap(found->second.actions);
    for (auto& action : actions) {
        action->stop();
    }
}

void ActionManager::forgetTarget(Node* target)
{
    removeAllActionsFromTarget(target);
    m_entries.erase(target);
    std::erase(m_order, target);
}

void ActionManager::removeAll()
{
    for (Node* target : std::vector<Node*>(m_order)) {
        removeAllActionsFromTarget(target);
    }
    m_entries.clear();
    m_order.clear();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    auto found = m_entries.find(target);
    if (found == m_entries.end()) {
        return nullptr;
    }
    for (const auto& action : found->second.actions) {
        if (action->getTag() == tag) {
            return action.get();
        }
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const
{
    auto found = m_entries.find(target);
    return found == m_entries.end() ? 0 : found->second.actions.size();
}

void ActionManager::pauseTarget(Node* target)
{
    auto [it, inserted] = m_entries.try_emplace(target);
    if (inserted) {
        m_order.push_back(target);
    }
    it->second.paused = true;
}

void ActionManager::resumeTarget(Node* target)
{
    auto found = m_entries.find(target);
    if (found != m_entries.end()) {
        found->second.paused = false;
    }
}

bool ActionManager::isTargetPaused(const Node* target) const
{
    auto found = m_entries.find(target);
    return found != m_entries.end() && found->second.paused;
}

void ActionManager::update(float dt)
{
    std::vector<Node*> targets = m_order;
    for (Node* target : targets) {
        auto found = m_entries.find(target);
        if (found == m_entries.end() || found->second.paused || found->second.actions.empty()) {
            continue;
        }
        // Keeps the node alive while one of its actions removes it from its parent.
        RefPtr<Node> keep(target);
        std::vector<RefPtr<Action>> actions = found->second.actions;
        for (auto& action : actions) {
            auto entry = m_entries.find(target);
            if (entry == m_entries.end() || entry->second.paused) {
                break;
            }
            auto same = [&action](const RefPtr<Action>& a) { return a.get() == action.get(); };
            auto& running = entry->second.actions;
            if (std::find_if(running.begin(), running.end(), same) == running.end()) {
                continue;  // stopped by an earlier action this frame
            }
            action->step(dt);
            entry = m_entries.find(target);
            if (entry == m_entries.end() || !action->isDone()) {
                continue;
            }
            auto& after = entry->second.actions;
            auto it = std::find_if(after.begin(), after.end(), same);
            if (it != after.end()) {
                stopAndForget(entry->second, static_cast<size_t>(it - after.begin()));
            }
        }
    }
    // Forget targets that have nothing left and are not paused.
    std::erase_if(m_order, [this](Node* target) {
        auto found = m_entries.find(target);
        if (found == m_entries.end()) {
            return true;
        }
        if (found->second.actions.empty() && !found->second.paused) {
            m_entries.erase(found);
            return true;
        }
        return false;
    });
}

} // namespace engine
