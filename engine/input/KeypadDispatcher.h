// Hands the device keys from the host to the one keypad receiver of the process (the game
// registers its own key hub at launch). Setting a new receiver replaces the previous one.
#pragma once

#include "engine/base/Ref.h"
#include "engine/input/KeypadDelegate.h"

namespace engine {

class KeypadDispatcher {
public:
    static KeypadDispatcher* getInstance();

    // The receiver, or nullptr for none. A receiver that is also a Ref is retained while it is
    // the receiver; any other is a plain pointer and must be cleared before it is destroyed.
    void setDelegate(KeypadDelegate* delegate);
    KeypadDelegate* getDelegate() const { return m_delegate; }

    // The host's entries. A key without a receiver is logged and dropped.
    void dispatchBackKey();
    void dispatchMenuKey();

private:
    KeypadDispatcher() = default;
    template<typename Call>
    void dispatch(const char* key, Call call);

    KeypadDelegate* m_delegate = nullptr;
    Ref* m_retained = nullptr;
};

} // namespace engine
