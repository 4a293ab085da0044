// One move of the idle hint's hand, in world points (y up): a tap, a drag (rubbed at its end or
// not), or a pointing at a whole column of the screen without touching any one thing in it.
#pragma once

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/SpriteFrame.h"

struct IdleHintStep {
    enum class Kind { Tap, Drag, DragAndRub, Column };

    Kind kind = Kind::Tap;
    engine::Vec2 from; // the tap, the start of a drag, where the finger points at a column
    engine::Vec2 to;   // the end of a drag
    engine::Rect area; // the column that lights up
    // A drag may carry a faint copy of what is dragged, centred on the fingertip, at this scale.
    engine::RefPtr<engine::SpriteFrame> carried;
    float carriedScale = 1.0f;

    static IdleHintStep tap(const engine::Vec2& at) { return make(Kind::Tap, at, at); }
    static IdleHintStep drag(const engine::Vec2& from, const engine::Vec2& to) { return make(Kind::Drag, from, to); }
    static IdleHintStep dragAndRub(const engine::Vec2& from, const engine::Vec2& to)
    {
        return make(Kind::DragAndRub, from, to);
    }
    // The finger rests on the column's top edge, pointing down at the whole of it.
    static IdleHintStep column(const engine::Rect& area)
    {
        const engine::Vec2 top(area.getMidX(), area.getMaxY());
        IdleHintStep step = make(Kind::Column, top, top);
        step.area = area;
        return step;
    }
    IdleHintStep carrying(engine::SpriteFrame* frame, float scale) const
    {
        IdleHintStep step = *this;
        step.carried = frame;
        step.carriedScale = scale;
        return step;
    }

private:
    static IdleHintStep make(Kind kind, const engine::Vec2& from, const engine::Vec2& to)
    {
        IdleHintStep step;
        step.kind = kind;
        step.from = from;
        step.to = to;
        return step;
    }
};

// The one next gesture a screen asks of the child; empty when it asks nothing just now.
using IdleHintGesture = std::vector<IdleHintStep>;
