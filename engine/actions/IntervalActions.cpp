/*
 * Turns a progress value t into a position, scale, angle, opacity or colour of the target node.
 * The settings given to create() are kept by init(), startWithTarget() then reads the node's
 * present value as the start, and update() computes the value for t from both. So
 * startWithTarget() has to run, with a node that is not null, before update() gives meaningful
 * results. The "By" actions work from a change and the "To" actions from an end value, some of
 * them deriving the change at the start. clone() and reverse() build new actions from the
 * settings, without the captured start.
 */
#include "engine/actions/IntervalActions.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace engine {

namespace {

// At t >= 1 the result is b itself, since a + (b - a) can miss it in float: for a = 1e8 and b = 1
// the difference rounds to -1e8 and the sum would be 0.
float lerp(float a, float b, float t)
{
    return t >= 1.0f ? b : a + (b - a) * t;
}

// Rounds to the nearest step, so 0 to 255 at t = 0.5 gives 127.5 and then 128. The clamp matters
// for t below 0: from 10 to 200 at -0.1 the sum is -9, which would not fit a byte and becomes 0.
uint8_t lerpByte(uint8_t a, uint8_t b, float t)
{
    if (t >= 1.0f) {
        return b;
    }
    return static_cast<uint8_t>(std::lround(std::clamp(a + (b - a) * t, 0.0f, 255.0f)));
}

// Saturates instead of wrapping: 200 + 100 gives 255, and 50 - 80 gives 0.
uint8_t addClamped(uint8_t base, float delta)
{
    return static_cast<uint8_t>(std::lround(std::clamp(base + delta, 0.0f, 255.0f)));
}

} // namespace

// ---- MoveBy / MoveTo ----

MoveBy* MoveBy::create(float duration, const Vec2& delta)
{
    return createAutoreleased<MoveBy>(duration, delta);
}

bool MoveBy::init(float duration, const Vec2& delta)
{
    m_delta = delta;
    return initWithDuration(duration);
}

MoveBy* MoveBy::clone() const
{
    return create(m_duration, m_delta);
}

MoveBy* MoveBy::reverse() const
{
    return create(m_duration, -m_delta);
}

void MoveBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // m_previous starts equal to m_start, so the first update() sees no outside movement unless
    // the node really was moved in between.
    m_start = target->getPosition();
    m_previous = m_start;
}

void MoveBy::update(float t)
{
    if (m_target == nullptr) {
        return;
    }
    // Whatever else moved the node since the last step is kept: moves add up.
    Vec2 current = m_target->getPosition();
    // Shifts the start by the outside movement. With a start of 0, a change of 100 and a last
    // written x of 30, a node found at 35 moves the start to 5, and t = 0.5 then gives 55.
    m_start += current - m_previous;
    Vec2 next = m_start + m_delta * t;
    m_target->setPosition(next);
    // Remembers what this action wrote, so the next step can tell its own movement from that of
    // others.
    m_previous = next;
}

MoveTo* MoveTo::create(float duration, const Vec2& position)
{
    return createAutoreleased<MoveTo>(duration, position);
}

bool MoveTo::init(float duration, const Vec2& position)
{
    m_end = position;
    return initWithDuration(duration);
}

MoveTo* MoveTo::clone() const
{
    return create(m_duration, m_end);
}

void MoveTo::startWithTarget(Node* target)
{
    MoveBy::startWithTarget(target);
    m_delta = m_end - m_start;
}

// Unlike MoveBy::update, this works from fixed start and end points: a movement made by something
// else between two steps is overwritten, and t >= 1 gives m_end exactly.
void MoveTo::update(float t)
{
    if (m_target == nullptr) {
        return;
    }
    Vec2 next(lerp(m_start.x, m_end.x, t), lerp(m_start.y, m_end.y, t));
    m_target->setPosition(next);
    m_previous = next;
}

// ---- JumpBy / JumpTo ----

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps)
{
    return createAutoreleased<JumpBy>(duration, delta, height, jumps);
}

bool JumpBy::init(float duration, const Vec2& delta, float height, int jumps)
{
    m_delta = delta;
    m_height = height;
    // At least one arc: 0 would leave the path flat, and a negative count would make the fraction
    // in update() negative and turn the hops into dips.
    m_jumps = std::max(1, jumps);
    return initWithDuration(duration);
}

JumpBy* JumpBy::clone() const
{
    return create(m_duration, m_delta, m_height, m_jumps);
}

JumpBy* JumpBy::reverse() const
{
    return create(m_duration, -m_delta, m_height, m_jumps);
}

void JumpBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
    m_previous = m_start;
    m_landExactly = false;
}

// Combines a straight move by m_delta with a lift added to y. As in MoveBy, outside movement
// shifts the start and so carries through to the landing.
void JumpBy::update(float t)
{
    if (m_target == nullptr) {
        return;
    }
    Vec2 current = m_target->getPosition();
    Vec2 moved = current - m_previous;
    m_start += moved;
    // Once something else has moved the node, the fixed landing point no longer applies; the end
    // becomes the shifted start plus m_delta.
    if (moved != Vec2::zero()) {
        m_landExactly = false;
    }
    Vec2 next;
    if (t >= 1.0f) {
        next = m_landExactly ? m_end : m_start + m_delta;
    } else {
        // The fraction is the progress inside the current arc. With 2 jumps, t = 0.25 gives 0.5
        // and t = 0.5 gives 0 again, the start of the second arc.
        float frac = std::fmod(t * static_cast<float>(m_jumps), 1.0f);
        // The parabola is 0 at both ends of an arc and peaks in the middle: 4 * 0.5 * 0.5 = 1, so
        // the lift there is exactly m_height.
        float lift = m_height * 4.0f * frac * (1.0f - frac);
        next = Vec2(m_start.x + m_delta.x * t, m_start.y + m_delta.y * t + lift);
    }
    m_target->setPosition(next);
    m_previous = next;
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps)
{
    return createAutoreleased<JumpTo>(duration, position, height, jumps);
}

// The offset depends on where the node stands, so zero is only a placeholder until
// startWithTarget() works it out.
bool JumpTo::init(float duration, const Vec2& position, float height, int jumps)
{
    m_destination = position;
    return JumpBy::init(duration, Vec2::zero(), height, jumps);
}

// Copies the destination, not m_delta, which belongs to one particular start position.
JumpTo* JumpTo::clone() const
{
    return create(m_duration, m_destination, m_height, m_jumps);
}

void JumpTo::startWithTarget(Node* target)
{
    // Has to come first: it captures m_start, which the offset needs, and clears m_landExactly,
    // which is set again below.
    JumpBy::startWithTarget(target);
    m_delta = m_destination - m_start;
    // An undisturbed jump ends on this point itself rather than on m_start + m_delta, which may
    // differ by a rounding error.
    m_end = m_destination;
    m_landExactly = true;
}

// ---- ScaleTo / ScaleBy ----

ScaleTo* ScaleTo::create(float duration, float scale)
{
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY)
{
    return createAutoreleased<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY)
{
    m_endX = scaleX;
    m_endY = scaleY;
    return initWithDuration(duration);
}

ScaleTo* ScaleTo::clone() const
{
    return create(m_duration, m_endX, m_endY);
}

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}

// Each axis runs on its own from its start to its end scale, and a scale set by something else in
// between is overwritten.
void ScaleTo::update(float t)
{
    if (m_target != nullptr) {
        m_target->setScale(lerp(m_startX, m_endX, t), lerp(m_startY, m_endY, t));
    }
}

ScaleBy* ScaleBy::create(float duration, float factor)
{
    return create(duration, factor, factor);
}

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY)
{
    return createAutoreleased<ScaleBy>(duration, factorX, factorY);
}

bool ScaleBy::init(float duration, float factorX, float factorY)
{
    m_factorX = factorX;
    m_factorY = factorY;
    return initWithDuration(duration);
}

ScaleBy* ScaleBy::clone() const
{
    return create(m_duration, m_factorX, m_factorY);
}

// Inverts each factor, so 2 becomes 0.5 and undoes the growth. A factor of 0 has no inverse; it
// stays 0, which avoids a division by zero.
ScaleBy* ScaleBy::reverse() const
{
    float rx = m_factorX != 0.0f ? 1.0f / m_factorX : 0.0f;
    float ry = m_factorY != 0.0f ? 1.0f / m_factorY : 0.0f;
    return create(m_duration, rx, ry);
}

// The end scale is known only now: a node at 0.5 with a factor of 3 ends at 1.5. ScaleTo::update()
// then does the rest, and starting the same action again multiplies from the scale found at that
// time.
void ScaleBy::startWithTarget(Node* target)
{
    ScaleTo::startWithTarget(target);
    m_endX = m_startX * m_factorX;
    m_endY = m_startY * m_factorY;
}

// ---- RotateBy / RotateTo ----

RotateBy* RotateBy::create(float duration, float degrees)
{
    return createAutoreleased<RotateBy>(duration, degrees);
}

bool RotateBy::init(float duration, float degrees)
{
    m_delta = degrees;
    return initWithDuration(duration);
}

RotateBy* RotateBy::clone() const
{
    return create(m_duration, m_delta);
}

RotateBy* RotateBy::reverse() const
{
    return create(m_duration, -m_delta);
}

void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
}

// Computes from the captured start, not from the current angle, so steps do not build up rounding
// errors, but a rotation set by something else in between is lost.
void RotateBy::update(float t)
{
    if (m_target != nullptr) {
        m_target->setRotation(m_start + m_delta * t);
    }
}

RotateTo* RotateTo::create(float duration, float degrees)
{
    return createAutoreleased<RotateTo>(duration, degrees);
}

bool RotateTo::init(float duration, float degrees)
{
    m_angle = degrees;
    return initWithDuration(duration);
}

RotateTo* RotateTo::clone() const
{
    return create(m_duration, m_angle);
}

void RotateTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
    // fmod drops whole turns and keeps the sign, leaving a value between -360 and 360. The folding
    // below brings it into -180..180: from 350 to 10 the difference is -340, which becomes a turn
    // of +20. A half turn of exactly 180 or -180 keeps its direction.
    float diff = std::fmod(m_angle - m_start, 360.0f);
    if (diff > 180.0f) {
        diff -= 360.0f;
    } else if (diff < -180.0f) {
        diff += 360.0f;
    }
    m_delta = diff;
}

void RotateTo::update(float t)
{
    if (m_target == nullptr) {
        return;
    }
    // Lands on the asked angle itself when the short way is the direct one.
    float end = std::fabs(m_angle - m_start) <= 180.0f ? m_angle : m_start + m_delta;
    // From 350 to 10 the node ends at 370, the same direction as 10, because ending at 10 would
    // make the stored angle jump back by a whole turn. From 0 to 90 it ends at 90 itself.
    m_target->setRotation(t >= 1.0f ? end : m_start + m_delta * t);
}

// ---- fades ----

FadeTo* FadeTo::create(float duration, uint8_t opacity)
{
    return createAutoreleased<FadeTo>(duration, opacity);
}

bool FadeTo::init(float duration, uint8_t opacity)
{
    m_end = opacity;
    return initWithDuration(duration);
}

FadeTo* FadeTo::clone() const
{
    return create(m_duration, m_end);
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target->getOpacity();
}

void FadeTo::update(float t)
{
    if (m_target != nullptr) {
        m_target->setOpacity(lerpByte(m_start, m_end, t));
    }
}

FadeIn* FadeIn::create(float duration)
{
    return createAutoreleased<FadeIn>(duration);
}

FadeIn* FadeIn::clone() const
{
    return create(m_duration);
}

// Both fades derive from FadeTo but not from each other, hence the common return type. The
// duration is kept.
FadeTo* FadeIn::reverse() const
{
    return FadeOut::create(m_duration);
}

FadeOut* FadeOut::create(float duration)
{
    return createAutoreleased<FadeOut>(duration);
}

FadeOut* FadeOut::clone() const
{
    return create(m_duration);
}

FadeTo* FadeOut::reverse() const
{
    return FadeIn::create(m_duration);
}

// ---- tints ----

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue)
{
    return createAutoreleased<TintTo>(duration, Color3B{red, green, blue});
}

bool TintTo::init(float duration, const Color3B& color)
{
    m_end = color;
    return initWithDuration(duration);
}

TintTo* TintTo::clone() const
{
    return create(m_duration, m_end.r, m_end.g, m_end.b);
}

void TintTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target->getColor();
}

void TintTo::update(float t)
{
    if (m_target != nullptr) {
        m_target->setColor(
            Color3B{lerpByte(m_start.r, m_end.r, t), lerpByte(m_start.g, m_end.g, t), lerpByte(m_start.b, m_end.b, t)});
    }
}

TintBy* TintBy::create(float duration, int deltaRed, int deltaGreen, int deltaBlue)
{
    return createAutoreleased<TintBy>(duration, deltaRed, deltaGreen, deltaBlue);
}

bool TintBy::init(float duration, int deltaRed, int deltaGreen, int deltaBlue)
{
    m_delta[0] = deltaRed;
    m_delta[1] = deltaGreen;
    m_delta[2] = deltaBlue;
    return initWithDuration(duration);
}

TintBy* TintBy::clone() const
{
    return create(m_duration, m_delta[0], m_delta[1], m_delta[2]);
}

// Negates the requested amounts, not the change that was visible: red 200 with +100 stops at 255,
// and the reverse started from there ends at 155.
TintBy* TintBy::reverse() const
{
    return create(m_duration, -m_delta[0], -m_delta[1], -m_delta[2]);
}

void TintBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target->getColor();
}

// Adds to the captured start colour and clamps only the result, so clamping in one step does not
// affect the next: 200 with +100 gives 250 at t = 0.5 and 255 at t = 1.
void TintBy::update(float t)
{
    if (m_target != nullptr) {
        m_target->setColor(Color3B{addClamped(m_start.r, m_delta[0] * t), addClamped(m_start.g, m_delta[1] * t),
                                   addClamped(m_start.b, m_delta[2] * t)});
    }
}

// ---- DelayTime ----

DelayTime* DelayTime::create(float duration)
{
    return createAutoreleased<DelayTime>(duration);
}

DelayTime* DelayTime::clone() const
{
    return create(m_duration);
}

// A wait has no direction, so its reverse is an equal wait.
DelayTime* DelayTime::reverse() const
{
    return create(m_duration);
}

} // namespace engine
