// The base of every action a node runs: a tag, a target node, and a step on the scene clock.
// FiniteTimeAction adds a duration; interval and instant actions derive from it.
#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // A fresh, unstarted copy of this action (sub-actions copied too).
    virtual Action* clone() const = 0;
    // Binds the action to its node and captures the start values.
    virtual void startWithTarget(Node* target);
    // Called once when the action ends or is stopped; the target is forgotten.
    virtual void stop();
    // Advances by dt seconds of the scene clock.
    virtual void step(float dt) = 0;
    // Applies the state at progress t in [0, 1].
    virtual void update(float t) {}
    virtual bool isDone() const { return true; }

    Node* getTarget() const { return m_target; }
    Node* getOriginalTarget() const { return m_originalTarget; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    Action() = default;

    Node* m_target = nullptr; // not owned: the action manager keeps the pair
    Node* m_originalTarget = nullptr;
    int m_tag = kInvalidTag;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return m_duration; }
    void setDuration(float duration) { m_duration = duration; }
    FiniteTimeAction* clone() const override = 0;
    // The action that undoes this one, or nullptr where there is none.
    virtual FiniteTimeAction* reverse() const { return nullptr; }

protected:
    float m_duration = 0.0f;
};

// Runs over a duration; progress reaches exactly 1 at the end, whatever the frame steps were.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    float getElapsed() const { return static_cast<float>(m_elapsed); }
    ActionInterval* clone() const override = 0;

protected:
    bool initWithDuration(float duration);

    // Progress at the current elapsed time, 1 within rounding of the end.
    float progress() const;

    double m_elapsed = 0.0;
};

// Happens at once, on the first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return m_done; }
    ActionInstant* clone() const override = 0;

private:
    bool m_done = false;
};

} // namespace engine
