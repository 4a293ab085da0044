// The root of what the director shows: the size of the layout space, anchored in its centre,
// placed by its lower-left corner.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    Scene() = default;
    static Scene* create();
    bool init();
};

} // namespace engine
