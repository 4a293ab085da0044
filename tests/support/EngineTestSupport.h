// Test helpers for the engine: a clean director per test and a shared offscreen GL context.
// GLTest draws into a framebuffer of a given size with a design resolution of the same size.
#pragma once

#include <gtest/gtest.h>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {
class Texture2D;
}

namespace engine::test {

// A texture of one straight-alpha colour (autoreleased).
Texture2D* solidTexture(int width, int height, const Color4B& color);

// Takes every scene off stage, drops timers and actions, drains the pool, restores the clock.
void resetDirector();

// Makes the process-wide offscreen context current (creating it on first use, resized when the size
// changes) and readies the director's renderer. false when no GL is available.
bool ensureGL(int width, int height);

// Throws the shared context away and makes a new one of the same size, then rebuilds the director's
// GL objects, as the engine does when a host's drawing surface comes back. Posts nothing.
bool recreateGLContext();

class GLTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    void SetUp() override;
    void TearDown() override;
    // One frame with the given step.
    void frame(float dt = 0.0f);
    // The colour at a layout point (design points; one pixel per point here).
    Color4B pixelAt(float x, float y);
};

// Colours within a tolerance per channel, for readable failures.
::testing::AssertionResult colorNear(const Color4B& actual, const Color4B& expected, int tolerance);

} // namespace engine::test
