// A running scene for the UI tests, a finger that sends touches through the real dispatcher, and
// frames that advance the scene clock.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Scene.h"
#include "support/EngineTestSupport.h"

namespace engine::test {

// Holds one Touch for its whole life and sends it to the dispatcher at each stage. Call down
// before moveTo, up or cancel; the same finger may go down again afterwards. Fingers that are down
// together need different ids.
class Finger {
public:
    // The RefPtr takes its own reference, so the one from new is given back and the touch goes
    // when the finger does.
    explicit Finger(int id = 1) : m_touch(new Touch()), m_id(id) { m_touch->release(); }

    void down(Vec2 at)
    {
        m_touch->begin(m_id, at);
        TouchDispatcher::getInstance()->touchesBegan({m_touch.get()});
    }
    void moveTo(Vec2 at)
    {
        m_touch->moveTo(at);
        TouchDispatcher::getInstance()->touchesMoved({m_touch.get()});
    }
    void up() { TouchDispatcher::getInstance()->touchesEnded({m_touch.get()}); }
    void cancel() { TouchDispatcher::getInstance()->touchesCancelled({m_touch.get()}); }
    void tap(Vec2 at)
    {
        down(at);
        up();
    }
    Touch* touch() const { return m_touch.get(); }

private:
    RefPtr<Touch> m_touch;
    int m_id;
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetDirector();
        TouchDispatcher::getInstance()->removeAllDelegates();
        // Window and design size are equal, so touch coordinates are scene points one to one.
        Director::getInstance()->setFrameSize(1024, 768);
        Director::getInstance()->setDesignResolutionSize(1024, 768);
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override
    {
        resetDirector();
        TouchDispatcher::getInstance()->removeAllDelegates();
    }
    // The time step is passed in, so tests wait for no real clock.
    void frames(int count, float dt = 1.0f / 60.0f)
    {
        for (int i = 0; i < count; ++i) {
            Director::getInstance()->drawFrame(dt);
        }
    }
    Scene* scene = nullptr;
};

} // namespace engine::test
