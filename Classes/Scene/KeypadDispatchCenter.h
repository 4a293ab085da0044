// Receives the device's back key and hands it to the newest registered screen that wants it.
// Screens register while they are on stage; the list keeps a reference to each of them.
#pragma once

#include <vector>

#include "Classes/util/SingleTon.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/input/KeypadDelegate.h"

class KeypadDispatchCenter : public engine::KeypadDelegate, public SingleTon<KeypadDispatchCenter> {
public:
    // Appended as the newest entry (no check for duplicates).
    void addDelegate(engine::Ref* object);
    // Drops the newest entry of that object.
    void removeDelegate(engine::Ref* object);
    const std::vector<engine::RefPtr<engine::Ref>>& getDelegates() const { return m_delegates; }

    // From the newest entry to the oldest, the first one that is a KeypadDelegate gets the key.
    void keyBackClicked() override;

private:
    friend class SingleTon<KeypadDispatchCenter>;
    KeypadDispatchCenter() = default;

    std::vector<engine::RefPtr<engine::Ref>> m_delegates;
};
