// The game's shared motions, so that every screen wobbles, pops, sinks, floats, shakes and
// sparkles with the same timings. Static functions only; the returned actions are not started.
#pragma once

namespace engine {
class ActionInterval;
class Node;
} // namespace engine

class STActionManager {
public:
    STActionManager() = delete;

    // Six absolute scale steps over 0.58 s; the node ends at (0.99, 1.0).
    static engine::ActionInterval* getJellyAction();
    // Scale to 1.2 in 0.35 s, then to 1.0 in 0.05 s.
    static engine::ActionInterval* getScaleUpAndDownAnimaiton();
    // Waits, dips 10 points in 0.1 s and comes back in 0.15 s.
    static engine::ActionInterval* getSinkAnimation(float delay);
    // Up 10 points and down again, each in `period` seconds, for ever.
    static void runFloatAnimation(engine::Node* node, float period);
    // Twice left, right and back to the start; distance and time grow with the strength.
    static void shakeNode(engine::Node* node, float strength);
    // A star burst over the node's content that removes itself when it has finished.
    static void starInNode(engine::Node* node, int zOrder);
};
