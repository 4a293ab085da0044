// What the rescue house hears from a patient screen: the bee's ailment has gone.
#pragma once

class RescueRoleLayerDelegate {
public:
    virtual ~RescueRoleLayerDelegate() = default;
    // Told once per patient screen, at the moment of healing, before the screen leaves.
    virtual void onRescueGameDone() = 0;
};
