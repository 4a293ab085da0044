/*
 * Plays the game without a window by calling the entry points a host would call: surface, frames,
 * touches, back key, background. Time moves only when frames() runs, so every wait and timeout
 * counts game time in fixed steps, not clock time. Touches are given in layout coordinates and
 * turned into pixels on the way in; nodes and pictures are found by walking the running scene.
 * launch() has to succeed before anything else is used, since it sets the folders, the surface,
 * the application and the start of the log.
 */
#include "GameDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "Classes/Scene/GameApplication.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/UserDefault.h"
#include "engine/host/HostEntries.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "hosts/headless/Screenshot.h"

namespace e2e {
namespace {

enum Phase { kBegan, kMoved, kEnded };

using engine::Node;
using engine::Vec2;

// A hidden node takes its whole subtree out of the result, so nothing is found that the player
// could not see because of a hidden parent. Parents come before their children, which decides what
// find() returns first. A null scene gives an empty list.
void collect(Node* node, const std::function<bool(Node*)>& wanted, std::vector<Node*>& out)
{
    if (node == nullptr || !node->isVisible()) {
        return;
    }
    if (wanted(node)) {
        out.push_back(node);
    }
    for (Node* child : node->getChildren()) {
        collect(child, wanted, out);
    }
}

std::vector<Node*> collectOnStage(const std::function<bool(Node*)>& wanted)
{
    std::vector<Node*> out;
    collect(engine::Director::getInstance()->getRunningScene(), wanted, out);
    return out;
}

// Nodes that are neither kind of sprite, or have no texture, give an empty path.
std::string pictureOf(Node* node)
{
    engine::Texture2D* texture = nullptr;
    if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) {
        texture = sprite->getTexture();
    } else if (auto* slices = dynamic_cast<engine::NineSliceSprite*>(node)) {
        texture = slices->getTexture();
    }
    return texture != nullptr ? texture->getPath() : std::string();
}

// Texture paths may be resolved against the asset root; a road names them relatively.
bool samePicture(const std::string& texturePath, const std::string& wanted)
{
    // Keeps the unsigned subtraction below from wrapping round. It also drops nodes without a
    // picture, whose path is empty.
    if (texturePath.size() < wanted.size()) {
        return false;
    }
    // The match must begin at a folder boundary: "13.png" fits "Work/color/13.png", but "3.png"
    // does not, because the character before it is "1" and not a slash.
    return texturePath.compare(texturePath.size() - wanted.size(), wanted.size(), wanted) == 0 &&
           (texturePath.size() == wanted.size() || texturePath[texturePath.size() - wanted.size() - 1] == '/');
}

} // namespace

GameDriver::GameDriver(const std::filesystem::path& folder)
    : m_data(folder / "data"), m_storage(folder / "storage"), m_surface(kWidth, kHeight)
{
    // A road may have put something unusable in their place on purpose.
    std::error_code ec;
    std::filesystem::create_directories(m_data, ec);
    std::filesystem::create_directories(m_storage, ec);
}

GameDriver::~GameDriver() = default;

bool GameDriver::launch(long seed)
{
    // The last argument 0 leaves a driver already set in the environment as it is.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::LogRing::setEcho(false);
    // Taken before the game starts, so log() and logged() cover the start but nothing from before
    // this launch.
    m_logStart = engine::LogRing::mark();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setAssetRoot(MELLIVO_ASSET_DIR);
    files->setWritablePath(m_data.string());
    files->setExternalStoragePath(m_storage.string());
    if (!m_surface.create()) {
        return false;
    }
    GameApplication::installAsHostApplication();
    engine::HostEntries::surfaceCreated(kWidth, kHeight);
    // Seeded after the start, so that the draws from here on follow from the seed alone, however
    // many were made while starting.
    srand48(seed);
    return engine::HostEntries::application() != nullptr;
}

void GameDriver::frames(int count)
{
    for (int i = 0; i < count; ++i) {
        engine::HostEntries::frame(kFrameStep);
    }
}

void GameDriver::wait(float seconds)
{
    // Rounded to the nearest whole frame, but at least one, so even wait(0) moves the game on.
    // With steps of 1/60 second, 1.5 seconds would be 90 frames.
    frames(std::max(1, static_cast<int>(std::lround(seconds / kFrameStep))));
}

std::string GameDriver::screen() const
{
    return m_surface.mainLayerName();
}

// The name alone is not enough: a transition still running keeps it waiting. The check comes
// before the first frame, so a screen already there returns without moving the game.
bool GameDriver::waitForScreen(const std::string& className, float timeout)
{
    for (float waited = 0; waited <= timeout; waited += kFrameStep) {
        if (screen() == className && !engine::Director::getInstance()->isInTransition()) {
            return true;
        }
        frames(1);
    }
    return false;
}

// Returns the moment the node is on the stage and visible, even if it is still moving into place.
// Roads that tap on it at once may need a wait of their own.
Node* GameDriver::waitForNode(const std::string& className, float timeout)
{
    for (float waited = 0; waited <= timeout; waited += kFrameStep) {
        if (Node* node = find(className)) {
            return node;
        }
        frames(1);
    }
    return nullptr;
}

Node* GameDriver::mainLayer() const
{
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (scene == nullptr || scene->getChildren().empty()) {
        return nullptr;
    }
    return scene->getChildren().front();
}

std::vector<Node*> GameDriver::findAll(const std::string& className) const
{
    return collectOnStage([&className](Node* node) { return node->getClassName() == className; });
}

Node* GameDriver::find(const std::string& className) const
{
    std::vector<Node*> all = findAll(className);
    return all.empty() ? nullptr : all.front();
}

std::vector<Node*> GameDriver::findPictures(const std::string& path) const
{
    return collectOnStage([&path](Node* node) { return samePicture(pictureOf(node), path); });
}

Node* GameDriver::findPicture(const std::string& path) const
{
    std::vector<Node*> all = findPictures(path);
    return all.empty() ? nullptr : all.front();
}

Node* GameDriver::childWithTag(Node* parent, int tag)
{
    return parent != nullptr ? parent->getChildByTag(tag) : nullptr;
}

Vec2 GameDriver::centreOf(const Node* node)
{
    // The box starts at the node's own origin, so a node of 100 by 40 gives (50, 20). Converting
    // that to the stage takes in its position, scale and parents.
    engine::Rect box(Vec2(0, 0), node->getContentSize());
    Vec2 centre(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
    return node->convertToWorldSpace(centre);
}

bool GameDriver::onScreen(const Vec2& point)
{
    engine::Size size = engine::Director::getInstance()->getWinSize();
    return point.x >= 0 && point.y >= 0 && point.x <= size.width && point.y <= size.height;
}

void GameDriver::touch(int phase, const Vec2& point)
{
    float px = 0;
    float py = 0;
    m_surface.layoutToPixels(point.x, point.y, px, py);
    int id = m_fingerId;
    switch (phase) {
    case kBegan:
        engine::HostEntries::touchesBegan(1, &id, &px, &py);
        break;
    case kMoved:
        engine::HostEntries::touchesMoved(1, &id, &px, &py);
        break;
    default:
        engine::HostEntries::touchesEnded(1, &id, &px, &py);
        // The id stays the same from began through moved to ended and changes only here, so the
        // next touch arrives as a new finger.
        ++m_fingerId;
        break;
    }
}

void GameDriver::tap(const Vec2& point)
{
    touch(kBegan, point);
    // The press lasts one frame before the release, and one more frame after it lets the game act
    // on the tap.
    frames(1);
    touch(kEnded, point);
    frames(1);
}

// True means only that the tap was sent, not that the node was on screen or reacted. Callers check
// the effect themselves.
bool GameDriver::tap(const Node* node)
{
    if (node == nullptr) {
        return false;
    }
    tap(centreOf(node));
    return true;
}

void GameDriver::moveFinger(Vec2& at, const Vec2& to)
{
    float dx = to.x - at.x;
    float dy = to.y - at.y;
    float length = std::sqrt(dx * dx + dy * dy);
    // No step is longer than kDragPointsPerFrame, so the game sees a path and not a jump. If that
    // were 20, a way of 95 points would take 5 steps of 19. A way of zero length still sends one
    // move.
    int steps = std::max(1, static_cast<int>(std::ceil(length / kDragPointsPerFrame)));
    // The start is copied because at changes with every step; measuring from at would add up the
    // shares and overshoot.
    Vec2 from = at;
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        at = Vec2(from.x + dx * t, from.y + dy * t);
        touch(kMoved, at);
        frames(1);
    }
}

void GameDriver::drag(const Vec2& from, const Vec2& to)
{
    Vec2 at = from;
    touch(kBegan, at);
    frames(1);
    moveFinger(at, to);
    frames(1);
    touch(kEnded, at);
    frames(1);
}

// The finger stays down from the first touch to the end. done is asked only between strokes, so
// the last stroke is finished even when it passes the timeout, and the way from the start to the
// place is not counted.
bool GameDriver::rub(const Vec2& from, const Vec2& around, float reach, float timeout,
                     const std::function<bool()>& done)
{
    Vec2 at = from;
    touch(kBegan, at);
    frames(1);
    moveFinger(at, around);
    float spent = 0;
    int stroke = 0;
    bool finished = done();
    while (!finished && spent < timeout) {
        // Strokes across the place, a little higher or lower each time, as a child scrubs.
        float side = (stroke % 2 == 0) ? reach : -reach;
        // The lift runs through five heights and starts over. With a reach of 60 they are -24,
        // -12, 0, 12 and 24, so the first stroke ends at 60 right and 24 down, the second at 60
        // left and 12 down.
        float lift = static_cast<float>((stroke % 5) - 2) * reach * 0.2f;
        Vec2 target(around.x + side, around.y + lift);
        float dx = target.x - at.x;
        float dy = target.y - at.y;
        // The same frame count that moveFinger is about to play, worked out first because
        // moveFinger changes at.
        spent += std::ceil(std::sqrt(dx * dx + dy * dy) / kDragPointsPerFrame) * kFrameStep;
        moveFinger(at, target);
        ++stroke;
        finished = done();
    }
    touch(kEnded, at);
    frames(1);
    return finished;
}

void GameDriver::back()
{
    engine::HostEntries::backKey();
    frames(1);
}

void GameDriver::background()
{
    // No frame is played here, so the game stays stopped until the road calls foreground().
    engine::HostEntries::enterBackground();
}

void GameDriver::foreground()
{
    engine::HostEntries::enterForeground();
}

bool GameDriver::loseSurface()
{
    if (!m_surface.recreate()) {
        return false;
    }
    // The same entry as at the start, now with the application already running, tells the game
    // that its drawing context is new. Without a new surface the game is not told.
    engine::HostEntries::surfaceCreated(kWidth, kHeight);
    return true;
}

bool GameDriver::stored(const std::string& key)
{
    // With false as the default, a key that was never written reads the same as one stored as
    // false.
    return engine::UserDefault::getInstance()->getBoolForKey(key, false);
}

std::vector<std::string> GameDriver::log() const
{
    return engine::LogRing::linesSince(m_logStart);
}

bool GameDriver::logged(const std::string& text) const
{
    return engine::LogRing::containsSince(m_logStart, text);
}

size_t GameDriver::logMark() const
{
    return engine::LogRing::mark();
}

bool GameDriver::loggedSince(size_t mark, const std::string& text) const
{
    return engine::LogRing::containsSince(mark, text);
}

std::string GameDriver::logTail(size_t lines) const
{
    std::vector<std::string> all = log();
    size_t first = all.size() > lines ? all.size() - lines : 0;
    std::string text;
    for (size_t i = first; i < all.size(); ++i) {
        text += "    " + all[i] + "\n";
    }
    return text;
}

bool GameDriver::shot(const std::filesystem::path& file)
{
    std::filesystem::create_directories(file.parent_path());
    return m_surface.shot(file.string());
}

std::array<int, 3> GameDriver::colourAt(const Vec2& point)
{
    std::vector<uint8_t> rgba;
    if (!hosts::Screenshot::readFramebuffer(kWidth, kHeight, rgba)) {
        // A failed read looks the same as a black pixel to the caller.
        return {0, 0, 0};
    }
    float px = 0;
    float py = 0;
    m_surface.layoutToPixels(point.x, point.y, px, py);
    // A point on the far edge can map to kWidth itself, one past the last column, so it is pulled
    // back inside the picture.
    int x = std::clamp(static_cast<int>(px), 0, kWidth - 1);
    int y = std::clamp(static_cast<int>(py), 0, kHeight - 1);
    // Four bytes per pixel, row after row. In a picture 800 wide, x = 10 and y = 2 would begin at
    // byte (2 * 800 + 10) * 4 = 6440.
    size_t at = (static_cast<size_t>(y) * kWidth + x) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2]};
}

// A rough measure of how much is drawn: every eighth pixel of every eighth row is looked at. A
// blank screen gives 1, a failed read 0, so roads should compare two counts rather than expect an
// exact one.
size_t GameDriver::colourCount()
{
    std::vector<uint8_t> rgba;
    if (!hosts::Screenshot::readFramebuffer(kWidth, kHeight, rgba)) {
        return 0;
    }
    std::set<uint32_t> colours;
    for (int y = 0; y < kHeight; y += 8) {
        for (int x = 0; x < kWidth; x += 8) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
            // Packs the three channels into one number so that the set can tell colours apart;
            // alpha is left out.
            colours.insert(uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
        }
    }
    return colours.size();
}

} // namespace e2e
