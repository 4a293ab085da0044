// The receiver of the device keys: the back key and the menu key. Both do nothing by default,
// so a receiver overrides only the keys it cares about.
#pragma once

namespace engine {

class KeypadDelegate {
public:
    virtual ~KeypadDelegate() = default;

    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

} // namespace engine
