// A full-screen container node: the size of the layout space, placed by its lower-left corner.
// Game screens derive from it.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class Layer : public Node {
public:
    Layer() = default;
    static Layer* create();
    bool init();

};

} // namespace engine
