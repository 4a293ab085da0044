// A stage for the activity screens: the kit's stage plus a fresh user-defaults store for the
// reward items, a fixed random seed, taps and drags of tools through the real touch dispatcher.
#pragma once

#include <filesystem>

#include "support/KitTestSupport.h"

class TargetRectMoveItem;

namespace engine {
class Node;
}

namespace engine::test {

class ActivityTest : public StageTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // A finger down and up at a layout point, one frame apart.
    void tap(Vec2 at);
    // Where the node's anchor is on the screen.
    static Vec2 worldOf(const Node* node);
    // Grabs the tool and carries its working area onto the node's centre, where the finger then
    // rubs back and forth `rubs` times. The finger stays down; the touch is returned.
    Touch* workOn(TargetRectMoveItem* tool, const Node* target, int rubs, Touch* finger = nullptr);

    static std::filesystem::path s_dir;
};

} // namespace engine::test
