// One finger driven through the real touch dispatcher the way a child treats a bee: it grabs the
// tool, carries it over the mark in short moves and rubs to and fro there, one move a frame.
#pragma once

#include <functional>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/input/Touch.h"

class FadeSprite;
class TargetRectMoveItem;

namespace rescuetest {

class RubbingFinger {
public:
    // frame runs one frame of the game (1/60 s) after every event.
    explicit RubbingFinger(std::function<void()> frame) : m_frame(std::move(frame)) {}

    void down(engine::Vec2 at, int id = 1);
    // Short straight moves of at most step points until the finger is at the point.
    void carryTo(engine::Vec2 at, float step = 8.0f);
    // Carries the tool so that the centre of its working area lies on the centre of the mark;
    // returns the number of moves that ended with the working area over the mark.
    int carryOnto(const TargetRectMoveItem* tool, const FadeSprite* mark);
    // To and fro strokes of 5 to 10 points until done() holds or maxMoves have been made;
    // returns the number of moves made.
    int rubUntil(const std::function<bool()>& done, int maxMoves);
    void move(engine::Vec2 delta);
    void up();
    engine::Touch* touch() const { return m_touch.get(); }

private:
    std::function<void()> m_frame;
    engine::RefPtr<engine::Touch> m_touch;
    int m_strokes = 0;
};

// The centre of the tool's working area and of the mark, in world points.
engine::Vec2 workingCentreOf(const TargetRectMoveItem* tool);
engine::Vec2 centreOf(const FadeSprite* mark);
// Whether the tool's working area lies over the mark's scaled box.
bool isOver(const TargetRectMoveItem* tool, const FadeSprite* mark);

} // namespace rescuetest
