/*
 * Keeps one flat list of observers in the order they registered and calls the matching ones
 * directly from post. Removal both erases an observer from the list and marks it, because a post
 * in progress works on its own copy of the pointers and learns of the removal only through the
 * mark. There is no locking.
 */
#include "engine/core/NotificationCenter.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {

NotificationCenter* NotificationCenter::getInstance()
{
    static NotificationCenter* instance = new NotificationCenter();
    return instance;
}

void NotificationCenter::addObserver(const void* target, const std::string& name, Callback callback)
{
    if (!callback) {
        log("NotificationCenter: observer of %s without a call-back ignored", name.c_str());
        return;
    }
    for (const auto& observer : m_observers) {
        if (observer->target == target && observer->name == name) {
            log("NotificationCenter: %p already observes %s", target, name.c_str());
            return;
        }
    }
    auto observer = std::make_shared<Observer>();
    observer->target = target;
    observer->name = name;
    observer->callback = std::move(callback);
    m_observers.push_back(std::move(observer));
}

void NotificationCenter::removeObserver(const void* target, const std::string& name)
{
    std::erase_if(m_observers, [&](const std::shared_ptr<Observer>& observer) {
        if (observer->target != target || observer->name != name) {
            return false;
        }
        // Erasing alone would not stop a running post, whose copy still holds this observer.
        observer->removed = true;
        return true;
    });
}

void NotificationCenter::removeAllObservers(const void* target)
{
    std::erase_if(m_observers, [&](const std::shared_ptr<Observer>& observer) {
        if (observer->target != target) {
            return false;
        }
        observer->removed = true;
        return true;
    });
}

void NotificationCenter::post(const std::string& name)
{
    // Call-backs may add or remove observers, which would invalidate an iteration over m_observers
    // itself.
    std::vector<std::shared_ptr<Observer>> receivers;
    for (const auto& observer : m_observers) {
        if (observer->name == name) {
            receivers.push_back(observer);
        }
    }
    for (const auto& observer : receivers) {
        // Checked just before each call, since an earlier receiver may have removed this one.
        if (!observer->removed) {
            observer->callback();
        }
    }
}

size_t NotificationCenter::getObserverCount(const std::string& name) const
{
    return static_cast<size_t>(
        std::count_if(m_observers.begin(), m_observers.end(),
                      [&](const std::shared_ptr<Observer>& observer) { return observer->name == name; }));
}

} // namespace engine
