/*
 * Drives the running game with weighted random input and checks that it can still get back to the
 * home screen. run spends most of its steps in oneEvent, which draws one kind of input and hands
 * it to the matching method; these call the host entries and step frames so the game can react. At
 * every 300th step walkHome answers dialogs and presses the way back until the home screen is at
 * rest, then visitRandomPlace leaves it again. All draws share one seeded generator, so adding or
 * removing a draw shifts every later one.
 */
#include "Monkey.h"

#include <cstdlib>
#include <functional>

#include "Classes/Scene/Dialog.h"
#include "Classes/Scene/GameManager.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/host/HostEntries.h"
#include "engine/scene/Scene.h"
#include "engine/ui/MenuItemSprite.h"
#include "support/EngineTestSupport.h"

namespace soak {

namespace {

using engine::Director;
using engine::HostEntries;

// Where a player finds the way on: the home screen's play button, the map's buildings and the
// button bar's home button, in design points.
constexpr float kPlayAt[2] = {512, 384};
// visitRandomPlace sizes its draw with std::size, so a new row here takes part without another
// edit.
constexpr float kPlacesAt[][2] = {{167, 550}, {399, 640}, {233, 203}, {579, 352}, {894, 290}};
constexpr float kHomeButtonAt[2] = {62, 706};
constexpr const char* kHomeScreen = "HomeScene";
// After YES, walkHome waits this long plus 0.5 s, together 1.75 s or 35 frames, before it judges
// where the game went.
constexpr float kFadeSeconds = 1.25f;

// Weights of the random events, in the order oneEvent tells them apart.
enum Event { kTap, kDrag, kTwoFingers, kBack, kBackground, kWait, kLostSurface, kEventCount };
// The weights add up to 100, so each reads as a percentage. Their order must match the Event
// values, because oneEvent uses the same index for both.
constexpr int kWeights[kEventCount] = {44, 22, 5, 8, 4, 16, 1};

// Searches depth first and looks at a node before its children, so of two nested dialogs the outer
// one is returned. A null node, such as no running scene, gives null.
Dialog* findDialog(engine::Node* node)
{
    if (node == nullptr) {
        return nullptr;
    }
    if (auto* dialog = dynamic_cast<Dialog*>(node)) {
        return dialog;
    }
    for (engine::Node* child : node->getChildren()) {
        if (Dialog* found = findDialog(child)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

// The frame size is kept for lostSurface, which has to report it again with the new surface.
Monkey::Monkey(uint32_t seed, int frameWidth, int frameHeight)
    : m_random(seed), m_frameWidth(frameWidth), m_frameHeight(frameHeight)
{
}

std::string Monkey::runningScreen()
{
    engine::Scene* scene = Director::getInstance()->getRunningScene();
    if (scene == nullptr || scene->getChildren().empty()) {
        return "";
    }
    // The first child counts as the main layer; anything added to the scene after it is ignored.
    return scene->getChildren().front()->getClassName();
}

bool Monkey::run(int events)
{
    for (int i = 0; i < events; ++i) {
        // Steps 299, 599, 899 and so on are spent on a walk home instead of a random event. A run
        // of 5000 makes 16 such walks, and the one after the loop is the 17th.
        if (i % 300 == 299) {
            if (!walkHome()) {
                return false;
            }
            visitRandomPlace();
            continue;
        }
        oneEvent();
        noteScreen();
        if (Director::getInstance()->isEnded()) {
            return stuck("the director ended without a quit");
        }
    }
    return walkHome();
}

void Monkey::oneEvent()
{
    int total = 0;
    for (int weight : kWeights) {
        total += weight;
    }
    int draw = below(total);
    int event = 0;
    // Takes weights off the draw until it falls inside one. A draw of 70 becomes 26 after the taps
    // and 4 after the drags, and 4 is below 5, so the event is kTwoFingers. The draw is below the
    // total, so the index cannot run past the table.
    while (draw >= kWeights[event]) {
        draw -= kWeights[event];
        ++event;
    }
    switch (event) {
    case kTap:
        tap(randomX(), randomY());
        break;
    case kDrag:
        drag();
        break;
    case kTwoFingers:
        twoFingers();
        break;
    case kBack:
        backKey();
        break;
    case kBackground:
        backgroundAndBack();
        break;
    case kWait:
        frames(1 + below(6));
        break;
    default:
        lostSurface();
        break;
    }
}

void Monkey::toPixels(float x, float y, float& px, float& py) const
{
    engine::Vec2 pixel = Director::getInstance()->convertToUI(engine::Vec2(x, y));
    px = pixel.x;
    py = pixel.y;
}

float Monkey::randomX()
{
    // A little beyond the edges too: fingers slide off screens.
    return std::uniform_real_distribution<float>(-20.0f, 1044.0f)(m_random);
}

float Monkey::randomY()
{
    return std::uniform_real_distribution<float>(-20.0f, 788.0f)(m_random);
}

// Gives 0 to n - 1, both included; n must be at least 1, or the distribution's range would be
// upside down.
int Monkey::below(int n)
{
    return std::uniform_int_distribution<int>(0, n - 1)(m_random);
}

void Monkey::tap(float x, float y)
{
    // Every touch takes a new id, so the game never sees a finger number come back within a run.
    int id = m_nextFingerId++;
    float px, py;
    toPixels(x, y, px, py);
    HostEntries::touchesBegan(1, &id, &px, &py);
    frames(1 + below(3));
    HostEntries::touchesEnded(1, &id, &px, &py);
    frames(1);
}

void Monkey::drag()
{
    int id = m_nextFingerId++;
    float x = randomX();
    float y = randomY();
    float px, py;
    toPixels(x, y, px, py);
    HostEntries::touchesBegan(1, &id, &px, &py);
    frames(1);
    float tx = randomX();
    float ty = randomY();
    int steps = 2 + below(7);
    for (int i = 1; i <= steps; ++i) {
        // t ends at exactly 1, so the last move lands on the target. With 4 steps from x 100 to
        // 300 the finger passes 150, 200, 250 and 300.
        float t = static_cast<float>(i) / steps;
        toPixels(x + (tx - x) * t, y + (ty - y) * t, px, py);
        HostEntries::touchesMoved(1, &id, &px, &py);
        frames(1);
    }
    // Now and then the system takes the finger away instead of lifting it.
    if (below(8) == 0) {
        HostEntries::touchesCancelled(1, &id, &px, &py);
    } else {
        HostEntries::touchesEnded(1, &id, &px, &py);
    }
    frames(1);
}

void Monkey::twoFingers()
{
    int ids[2] = {m_nextFingerId++, m_nextFingerId++};
    float xs[2], ys[2];
    for (int i = 0; i < 2; ++i) {
        toPixels(randomX(), randomY(), xs[i], ys[i]);
    }
    HostEntries::touchesBegan(2, ids, xs, ys);
    frames(1);
    for (int step = 0; step < 4; ++step) {
        // These are host pixels with y down: the first finger goes right and the second goes up,
        // 60 pixels each over the four steps.
        xs[0] += 15;
        ys[1] -= 15;
        HostEntries::touchesMoved(2, ids, xs, ys);
        frames(1);
    }
    HostEntries::touchesEnded(1, &ids[0], &xs[0], &ys[0]);
    frames(1);
    // A lift for a finger that is not down any more must be harmless.
    HostEntries::touchesEnded(2, ids, xs, ys);
    frames(1);
}

void Monkey::backKey()
{
    // The home screen's back key asks to quit, and a quit would end the run.
    if (runningScreen() == kHomeScreen) {
        frames(1);
        return;
    }
    HostEntries::backKey();
    frames(1 + below(10));
}

void Monkey::backgroundAndBack()
{
    HostEntries::enterBackground();
    // The host may still call frame while in the background.
    frames(below(3));
    HostEntries::enterForeground();
    frames(1);
}

void Monkey::lostSurface()
{
    // The context is replaced while the game is in the background, and the new surface is
    // announced before the game comes forward and draws again.
    HostEntries::enterBackground();
    if (!engine::test::recreateGLContext()) {
        m_failure = "the GL context could not be made again";
    }
    HostEntries::surfaceCreated(m_frameWidth, m_frameHeight);
    HostEntries::enterForeground();
    frames(1);
}

bool Monkey::walkHome()
{
    ++m_homeWalks;
    // The first way back is drawn at random, and the two then take turns, so a screen that answers
    // only one of them can still be left.
    bool byButton = below(2) == 0;
    // Counts the waits made in this loop but not the frames inside tap. The deadline is checked
    // between passes, so the last pass may run a little over it.
    float spent = 0;
    while (spent < kHomeDeadline) {
        Director* director = Director::getInstance();
        Dialog* dialog = findDialog(director->getRunningScene());
        bool dialogUp = GameManager::getInstance()->getDialogIsShowing();
        if (runningScreen() == kHomeScreen && !director->isInTransition() && !dialogUp) {
            // Looking like home is not enough: a stopped clock or a pause left behind would freeze
            // the game for the player, so these fail at once instead of waiting for the deadline.
            if (director->isPaused() || !director->isAnimating()) {
                return stuck("home, but the scene clock or the frame loop stands still");
            }
            if (GameManager::getInstance()->getPauseCount() != 0) {
                return stuck("home with no dialog open, but the game is still paused");
            }
            return true;
        }
        // Input waits until the transition is over, and the screen and dialog are then looked up
        // afresh.
        if (director->isInTransition()) {
            seconds(0.25f);
            spent += 0.25f;
            continue;
        }
        if (dialog != nullptr && dialog->getPositiveButton() != nullptr) {
            // Let its buttons grow in before a finger goes for YES. The dialog may close meanwhile
            // (an answer given earlier takes effect), so it is held and looked at again.
            engine::RefPtr<Dialog> held(dialog);
            seconds(0.6f);
            spent += 0.6f;
            if (held->isRunning()) {
                engine::Vec2 yes = held->getPositiveButton()->convertToWorldSpaceAR(engine::Vec2::zero());
                // Marked before the tap, so that only log lines written from here on count and an
                // earlier trip home is not taken for this one.
                size_t mark = engine::LogRing::mark();
                tap(yes.x, yes.y);
                seconds(0.5f);
                spent += 0.5f;
                // Once the way home has been taken, nothing may turn the game elsewhere.
                if (engine::LogRing::containsSince(mark, "GameController::enterHomeScene")) {
                    seconds(kFadeSeconds + 0.5f);
                    spent += kFadeSeconds + 0.5f;
                    if (runningScreen() != kHomeScreen) {
                        return stuck("YES began the fade home, but the game went elsewhere");
                    }
                }
            }
            continue;
        }
        // Home is showing but not settled, and there is no YES to press. Waiting is the only
        // choice, as the back key would ask to quit here.
        if (runningScreen() == kHomeScreen) {
            seconds(0.25f);
            spent += 0.25f;
            continue;
        }
        if (byButton) {
            tap(kHomeButtonAt[0], kHomeButtonAt[1]);
        } else {
            HostEntries::backKey();
        }
        byButton = !byButton;
        seconds(0.5f);
        spent += 0.5f;
    }
    return stuck("home could not be reached in time");
}

void Monkey::visitRandomPlace()
{
    // The play button grows in after the home screen's entrance.
    seconds(2.5f);
    // Nothing checks that the tap was taken; if the game stays where it was, the next tap simply
    // lands on that screen.
    tap(kPlayAt[0], kPlayAt[1]);
    seconds(3.0f);
    noteScreen();
    const float* place = kPlacesAt[below(static_cast<int>(std::size(kPlacesAt)))];
    tap(place[0], place[1]);
    seconds(2.0f);
    noteScreen();
}

void Monkey::frames(int count)
{
    for (int i = 0; i < count; ++i) {
        HostEntries::frame(kFrameStep);
    }
}

void Monkey::seconds(float duration)
{
    // Rounds to the nearest frame, so a quotient like 4.9999 still gives 5 frames for 0.25 s. Less
    // than half a frame step gives none.
    frames(static_cast<int>(duration / kFrameStep + 0.5f));
}

void Monkey::noteScreen()
{
    std::string screen = runningScreen();
    // The spaces around both sides make only whole names match, so a name that is part of a longer
    // one already seen is still added.
    if (screen.empty() || (" " + m_screensSeen + " ").find(" " + screen + " ") != std::string::npos) {
        return;
    }
    m_screensSeen += m_screensSeen.empty() ? screen : " " + screen;
}

// Always returns false, so a caller can record the reason and fail in one return statement.
bool Monkey::stuck(const char* what)
{
    m_failure = std::string(what) + " (screen " + runningScreen() + ")";
    return false;
}

} // namespace soak
