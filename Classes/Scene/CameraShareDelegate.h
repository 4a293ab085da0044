// The button-bar receiver of the screens whose camera press only notes that sharing would go
// here ("share......"); one place for the four screens that answer it that way.
#pragma once

#include "Classes/Scene/ButtonsDelegate.h"

class CameraShareDelegate : public ButtonsDelegate {
public:
    void onButtonClicked(engine::Node* node) override;
};
