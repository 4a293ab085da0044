#include "engine/input/KeypadDispatcher.h"

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"

namespace engine {

KeypadDispatcher* KeypadDispatcher::getInstance()
{
    static KeypadDispatcher* instance = new KeypadDispatcher();
    return instance;
}

void KeypadDispatcher::setDelegate(KeypadDelegate* delegate)
{
    if (delegate == m_delegate) {
        return;
    }
    Ref* previous = m_retained;
    m_delegate = delegate;
    m_retained = dynamic_cast<Ref*>(delegate);
    if (m_retained != nullptr) {
        m_retained->retain();
    }
    // Released last: the old receiver's destructor may call back in.
    if (previous != nullptr) {
        previous->release();
    }
}

template<typename Call>
void KeypadDispatcher::dispatch(const char* key, Call call)
{
    if (m_delegate == nullptr) {
        log("KeypadDispatcher: %s key with no receiver", key);
        return;
    }
    // The receiver may replace itself while it handles the key; keep it alive until it returns.
    RefPtr<Ref> guard(m_retained);
    call(m_delegate);
}

void KeypadDispatcher::dispatchBackKey()
{
    dispatch("back", [](KeypadDelegate* delegate) { delegate->keyBackClicked(); });
}

void KeypadDispatcher::dispatchMenuKey()
{
    dispatch("menu", [](KeypadDelegate* delegate) { delegate->keyMenuClicked(); });
}

} // namespace engine
