// Synchronous messages by name: an observer registers a call-back for a name, and post(name)
// calls every observer of that name at once, in the order they registered. No object travels along.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class NotificationCenter {
public:
    using Callback = std::function<void()>;

    static NotificationCenter* getInstance();

    // Registers the call-back of target for name. The target only identifies the observer and is
    // never called or owned: it must remove itself before it goes away. A second registration of
    // the same target and name is ignored, so one post never reaches an observer twice.
    void addObserver(const void* target, const std::string& name, Callback callback);
    void removeObserver(const void* target, const std::string& name);
    void removeAllObservers(const void* target);

    // Calls the observers of name that are registered when the post starts. An observer removed
    // during the post is not called afterwards; one added during the post waits for the next post.
    // Observers may post again from inside their call-back. A name without observers is dropped.
    void post(const std::string& name);

    size_t getObserverCount(const std::string& name) const;

private:
    struct Observer {
        const void* target = nullptr;
        std::string name;
        Callback callback;
        bool removed = false;
    };

    NotificationCenter() = default;

    // Shared so that a post in progress keeps the call-back alive even when its observer is
    // removed from inside that very call-back.
    std::vector<std::shared_ptr<Observer>> m_observers;
};

} // namespace engine
