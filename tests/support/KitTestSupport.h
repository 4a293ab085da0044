// A stage for the game's touchable pieces: the real asset pack, a fitted 1024 x 768 layout, a running
// scene with one layer to put items on, and fingers driven through the real touch dispatcher.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/input/Touch.h"
#include "engine/scene/Layer.h"

namespace engine::test {

class StageTest : public ::testing::Test {
protected:
    static constexpr float kFrameStep = 1.0f / 60.0f;

    void SetUp() override;
    void TearDown() override;

    // Runs frames of kFrameStep until the given time has passed on the scene clock.
    void advance(float seconds);

    Touch* began(Vec2 at, int id = 1);
    void moveBy(Touch* touch, Vec2 delta);
    void ended(Touch* touch);
    void cancelled(Touch* touch);

    Layer* stage = nullptr;

private:
    std::vector<RefPtr<Touch>> m_fingers;
};

} // namespace engine::test
