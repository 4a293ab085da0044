// A seeded random player: taps, drags, several fingers, the back key, background and foreground,
// a lost drawing surface, all through the host entries only. Every so often it walks home (back
// key, YES) and from there to a screen of the map, failing when home cannot be reached in time.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace engine {
class Node;
}

namespace soak {

class Monkey {
public:
    // Frames are stepped with a fixed dt; a large one keeps long runs quick.
    static constexpr float kFrameStep = 1.0f / 20.0f;
    // How long a walk home may take, in seconds of game time.
    static constexpr float kHomeDeadline = 20.0f;

    Monkey(uint32_t seed, int frameWidth, int frameHeight);

    // Plays `events` random events; false (with failure() saying why) when home could not be
    // reached or the game went into a state it cannot leave.
    bool run(int events);
    // Walks home from wherever the game is; false when it takes longer than kHomeDeadline.
    bool walkHome();

    const std::string& failure() const { return m_failure; }
    // Class names of every screen the run has seen, space separated, in the order first seen.
    const std::string& screensSeen() const { return m_screensSeen; }
    int homeWalks() const { return m_homeWalks; }

    // The class of the running scene's main layer ("" when none).
    static std::string runningScreen();

private:
    void oneEvent();
    void tap(float x, float y);
    void drag();
    void twoFingers();
    void backKey();
    void backgroundAndBack();
    void lostSurface();
    // From home: the play button, then one of the map's buildings.
    void visitRandomPlace();

    void frames(int count);
    void seconds(float duration);
    // A layout point (y up) to the host's pixels (y down).
    void toPixels(float x, float y, float& px, float& py) const;
    float randomX();
    float randomY();
    int below(int n);
    void noteScreen();
    bool stuck(const char* what);

    std::mt19937 m_random;
    int m_frameWidth;
    int m_frameHeight;
    int m_nextFingerId = 1;
    int m_homeWalks = 0;
    std::string m_failure;
    std::string m_screensSeen;
};

} // namespace soak
