// Small conveniences for building screens: sprite buttons, sprites added in one call, the
// centre of a node's content, and a millisecond clock.
#pragma once

#include <cstdint>

#include "engine/base/Geometry.h"

namespace engine {
class MenuItemSprite;
class Node;
class Sprite;
} // namespace engine

class NodeHelper {
public:
    NodeHelper() = delete;

    // A button of one picture: normal, and grey-tinted while pressed or disabled. No handler yet.
    static engine::MenuItemSprite* menuItemSprite(const char* file);
    // The sprite of the file added to parent with that z-order and tag; nullptr when the
    // picture is missing (nothing is added then).
    static engine::Sprite* AddSprite(const char* file, engine::Node* parent, int zOrder, int tag);
    // Half the content size; (0, 0) for no node.
    static engine::Vec2 getNodeCenterLocal(const engine::Node* node);
    // Wall-clock milliseconds in 32 bits: the value wraps, so only differences of nearby
    // readings mean anything.
    static int32_t milliSecondNow();
};
