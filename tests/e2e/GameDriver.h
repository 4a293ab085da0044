// Plays the real game headless as a player would: everything goes in through the host entries
// (surface, frames, touches in pixels, back key, background), and the test looks at the screen's
// nodes, the store and the log only to know where to put a finger and what came of it.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "hosts/headless/HeadlessSurface.h"

namespace engine {
class Node;
}

namespace e2e {

class GameDriver {
public:
    // Half the design screen each way: the design fits exactly as on a 1024 x 768 screen, and a
    // frame draws four times quicker. Positions stay layout points.
    static constexpr int kWidth = 512;
    static constexpr int kHeight = 384;
    // A large fixed step keeps the roads quick; every timing of the game is longer than this.
    static constexpr float kFrameStep = 1.0f / 30.0f;
    // How far a finger travels between two frames while it drags.
    static constexpr float kDragPointsPerFrame = 8.0f;

    // The data (store, photos) and the external storage live below folder.
    explicit GameDriver(const std::filesystem::path& folder);
    ~GameDriver();
    GameDriver(const GameDriver&) = delete;
    GameDriver& operator=(const GameDriver&) = delete;

    // The host's first surface: the game launches. The random source is then seeded again so a
    // road plays the same every time. False when no surface could be made.
    bool launch(long seed);

    void frames(int count);
    void wait(float seconds);

    // The class of the running scene's main layer (the incoming one during a fade).
    std::string screen() const;
    // Frames until that screen runs with no fade going on; false after the timeout.
    bool waitForScreen(const std::string& className, float timeout = 6.0f);
    // Frames until some node of the class is on stage (and visible); null after the timeout.
    engine::Node* waitForNode(const std::string& className, float timeout = 6.0f);

    // The running scene's main layer; null when none.
    engine::Node* mainLayer() const;
    // Every node on stage below the running scene whose class is so named, in drawing order.
    std::vector<engine::Node*> findAll(const std::string& className) const;
    engine::Node* find(const std::string& className) const;
    // Every visible node showing that picture (sprites and stretchable sprites).
    std::vector<engine::Node*> findPictures(const std::string& path) const;
    engine::Node* findPicture(const std::string& path) const;
    static engine::Node* childWithTag(engine::Node* parent, int tag);
    // The centre of the node's box on screen, in layout points (y up).
    static engine::Vec2 centreOf(const engine::Node* node);
    static bool onScreen(const engine::Vec2& point);

    // A finger down and, a frame later, up again.
    void tap(const engine::Vec2& point);
    // Taps the node's centre; false (and no tap) when there is no node.
    bool tap(const engine::Node* node);
    // Down at from, moves of a few points per frame to to, a frame's rest, up.
    void drag(const engine::Vec2& from, const engine::Vec2& to);
    // Down at from, then moves to and fro across around (half-width reach) until done() or
    // the time is up; the finger lifts where it is. True when done() came true.
    bool rub(const engine::Vec2& from, const engine::Vec2& around, float reach, float timeout,
             const std::function<bool()>& done);

    void back();
    void background();
    void foreground();
    // The drawing context is lost and the host creates the surface again, as a phone may do
    // while the game is away. False when no new context could be made.
    bool loseSurface();

    // The store's flag for the key, read as the game reads it.
    static bool stored(const std::string& key);
    // The log since the launch.
    std::vector<std::string> log() const;
    bool logged(const std::string& text) const;
    // Lines of the log since a mark taken with logMark().
    size_t logMark() const;
    bool loggedSince(size_t mark, const std::string& text) const;
    // The last lines of the log, for a failure message.
    std::string logTail(size_t lines = 30) const;

    bool shot(const std::filesystem::path& file);
    // The colour the screen shows at a layout point (red, green, blue); black when it cannot be read.
    std::array<int, 3> colourAt(const engine::Vec2& point);
    // Distinct colours on a coarse grid over the screen: a blank or lost screen has very few.
    size_t colourCount();

    const std::filesystem::path& dataDir() const { return m_data; }
    const std::filesystem::path& storageDir() const { return m_storage; }

private:
    void touch(int phase, const engine::Vec2& point);
    void moveFinger(engine::Vec2& at, const engine::Vec2& to);

    std::filesystem::path m_data;
    std::filesystem::path m_storage;
    hosts::HeadlessSurface m_surface;
    size_t m_logStart = 0;
    int m_fingerId = 0;
};

} // namespace e2e
