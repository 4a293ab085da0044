// What the idle hint shows on each screen: found from the nodes on stage at the moment it is
// asked (what a child could tap or drag there now), so a moved chooser or tool is followed.
#pragma once

#include "Classes/Component/IdleHintStep.h"

namespace engine {
class Node;
}

class IdleHintTargets {
public:
    // The scene's next gesture; empty while the screen is busy with an entrance or an answer of
    // its own, or when it has nothing to ask. shown varies the choice from one hint to the next.
    static IdleHintGesture find(engine::Node* scene, int shown);
    // A dialog is open or the scene is being changed.
    static bool isBlocked();
};
