#include "Classes/Scene/KeypadDispatchCenter.h"

#include "engine/base/Log.h"

void KeypadDispatchCenter::addDelegate(engine::Ref* object)
{
    m_delegates.emplace_back(object);
}

void KeypadDispatchCenter::removeDelegate(engine::Ref* object)
{
    for (auto entry = m_delegates.rbegin(); entry != m_delegates.rend(); ++entry) {
        if (entry->get() == object) {
            m_delegates.erase(std::next(entry).base());
            return;
        }
    }
}

void KeypadDispatchCenter::keyBackClicked()
{
    // A copy: the receiver may open or close screens, which changes the list while it runs.
    std::vector<engine::RefPtr<engine::Ref>> delegates = m_delegates;
    for (auto entry = delegates.rbegin(); entry != delegates.rend(); ++entry) {
        auto* receiver = dynamic_cast<engine::KeypadDelegate*>(entry->get());
        if (receiver == nullptr) {
            engine::log("==== Delegate is null ====");
            continue;
        }
        receiver->keyBackClicked();
        return;
    }
}
