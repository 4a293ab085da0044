// Actions that change one property of a node over a duration: move, jump, scale, rotate, fade,
// tint, and the plain wait. Each lands exactly on its end value.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {

// Moves by an offset. Several moves on one node add up.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    bool init(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // Whole offset from start to end; MoveTo fills it in when it starts.
    Vec2 m_delta;
    // Position at the start, moved along in MoveBy::update() by whatever else shifts the node.
    Vec2 m_start;
    // Position this action wrote last; the difference to the node's present position is movement
    // from elsewhere.
    Vec2 m_previous;
};

// Moves to a fixed position, from wherever the node is when the action starts. It shares MoveBy's
// capture of the start but replaces its update(), so it does not add up with other moves.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    bool init(float duration, const Vec2& position);
    MoveTo* clone() const override;
    // The way back depends on a start position that is unknown until the action runs, so there is
    // no reverse; callers must be ready for null.
    MoveTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 m_end;
};

// Hops along parabolas: `jumps` arcs of the given height while moving by the offset.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    bool init(float duration, const Vec2& delta, float height, int jumps);
    JumpBy* clone() const override;
    JumpBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // Offset of the landing from the start; JumpTo works it out at each start.
    Vec2 m_delta;
    // Peak of each arc above the straight line between start and end, added to y.
    float m_height = 0.0f;
    // Held at 1 or more by init().
    int m_jumps = 1;
    Vec2 m_start;
    Vec2 m_previous;
    // When true, the last step lands on m_end. JumpTo sets it at the start, and outside movement
    // of the node clears it.
    bool m_landExactly = false;
    // Read only while m_landExactly is true.
    Vec2 m_end;
};

// Hops to a fixed position. It reuses JumpBy's update() and only works out the offset and the
// exact landing point at the start; if the node is moved meanwhile, the landing shifts by the same
// amount.
class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    bool init(float duration, const Vec2& position, float height, int jumps);
    JumpTo* clone() const override;
    // Null for the same reason as in MoveTo: the start is not known beforehand.
    JumpTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

private:
    // Kept apart from m_delta, so that a clone or a new start can work out the offset afresh.
    Vec2 m_destination;
};

// Scales each axis from the value found at the start to a fixed end value.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool init(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // Protected because ScaleBy overwrites these at its start with the start scale times its
    // factors.
    float m_endX = 1.0f, m_endY = 1.0f;
    float m_startX = 1.0f, m_startY = 1.0f;
};

// Multiplies the scale the node has when the action starts.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);
    bool init(float duration, float factorX, float factorY);
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;

private:
    // Kept besides the end scale, since clone(), reverse() and each new start need the factors
    // themselves.
    float m_factorX = 1.0f, m_factorY = 1.0f;
};

// Degrees, positive clockwise.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    bool init(float duration, float degrees);
    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    // Signed and not reduced to one turn, so 720 gives two full turns.
    float m_delta = 0.0f;
    float m_start = 0.0f;
};

// Turns the short way round to the given angle.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    bool init(float duration, float degrees);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    // Angle as asked for, which may lie outside a single turn.
    float m_angle = 0.0f;
    float m_start = 0.0f;
    // Short way from m_start, between -180 and 180, worked out at each start.
    float m_delta = 0.0f;
};

// Fades to a fixed opacity from the one found at the start. FadeIn and FadeOut only fix the end
// value and inherit the rest.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t m_end = 255;
    uint8_t m_start = 255;
};

// From the current opacity to 255.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    // Sets only the end value; a node that is already at 255 shows no change for the whole
    // duration.
    bool init(float duration) { return FadeTo::init(duration, 255); }
    FadeIn* clone() const override;
    FadeTo* reverse() const override;
};

// From the current opacity to 0.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    bool init(float duration) { return FadeTo::init(duration, 0); }
    FadeOut* clone() const override;
    FadeTo* reverse() const override;
};

// Blends the red, green and blue channels separately towards a fixed colour, from the one the node
// has at the start.
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
    bool init(float duration, const Color3B& color);
    TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B m_end;
    Color3B m_start;
};

// Adds signed amounts to the colour channels (clamped to 0..255 when drawn).
class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int deltaRed, int deltaGreen, int deltaBlue);
    bool init(float duration, int deltaRed, int deltaGreen, int deltaBlue);
    TintBy* clone() const override;
    TintBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    // Red, green and blue in this order; int, because a change may be negative, which uint8_t
    // cannot hold.
    int m_delta[3] = {0, 0, 0};
    Color3B m_start;
};

// Changes nothing on the node and only takes up its duration, for example between two other
// actions.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    bool init(float duration) { return initWithDuration(duration); }
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
};

} // namespace engine
