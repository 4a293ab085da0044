// One move of the idle hint's hand, in world points (y up): a tap, a drag (rubbed at its end or
// not), or a pointing at a whole column of the screen without touching any one thing in it.
#pragma once

#include <vector>

#include "engine/base/Geometry.h"

struct IdleHintStep {
    enum class Kind { Tap, Drag, DragAndRub, Column };

    Kind kind = Kind::Tap;
    engine::Vec2 from;  // the tap, the start of a drag, where the finger points at a column
    engine::Vec2 to;    // the end of a drag
    engine::Rect area;  // the column that lights up

    static IdleHintStep tap(const engine::Vec2& at) { return {Kind::Tap, at, at, {}}; }
    static IdleHintStep drag(const engine::Vec2& from, const engine::Vec2& to) { return {Kind::Drag, from, to, {}}; }
    static IdleHintStep dragAndRub(const engine::Vec2& from, const engine::Vec2& to)
    {
        return {Kind::DragAndRub, from, to, {}};
    }
    // The finger rests just below the column.
    static IdleHintStep column(const engine::Rect& area)
    {
        return {Kind::Column, engine::Vec2(area.getMidX(), area.getMinY()), engine::Vec2(area.getMidX(), area.getMinY()), area};
    }
};

// The one next gesture a screen asks of the child; empty when it asks nothing just now.
using IdleHintGesture = std::vector<IdleHintStep>;
