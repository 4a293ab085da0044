// A headless 1024 x 768 stage with the real asset pack, for the tests of the game's screens:
// frame stepping, taps through the touch dispatcher and a record of notifications.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
class Scene;
} // namespace engine

namespace screentest {

// Writes one letter per post of the names it watches, in the order they came.
class NotificationLog {
public:
    // names[i] is written as letters[i].
    NotificationLog(const std::vector<std::string>& names, const std::string& letters);
    ~NotificationLog();
    NotificationLog(const NotificationLog&) = delete;
    NotificationLog& operator=(const NotificationLog&) = delete;

    std::string seen;

private:
    std::vector<std::string> m_names;
};

class ScreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Runs the scene directly (no fade), as the first scene of the game.
    void runScene(engine::Scene* scene);
    void advance(float seconds);
    // A finger down and up at a layout point, one frame apart.
    void tap(const engine::Vec2& point);
    // The node's anchor point in layout (world) points.
    static engine::Vec2 worldPositionOf(const engine::Node* node);
    // The main layer of the running scene (the incoming one during a fade).
    static engine::Node* mainLayer();
    static std::string mainLayerName();
    // Every descendant of node whose class is named so.
    static std::vector<engine::Node*> findAll(engine::Node* node, const std::string& className);

    static std::filesystem::path s_dir;
};

} // namespace screentest
