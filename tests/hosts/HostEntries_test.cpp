/*
 * Plays the part of a phone or desktop host: it calls the HostEntries functions for surfaces,
 * frames, background, touches and the back key, and watches what reaches the game. Small helpers
 * count calls and notifications, record touches, or read the drawn pixel back. HostEntries, the
 * Director and the dispatchers live as long as the process, so tests share their state. For that
 * reason a test that registers a local object takes it out again before the object goes away, and
 * the launch can be tested once per process.
 */
#include "engine/host/HostEntries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/OffscreenContext.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "hosts/headless/Screenshot.h"

namespace engine {
namespace {

struct Counts {
    int made = 0;
    int launched = 0;
    int background = 0;
    int foreground = 0;
};

// Global because the application is made inside the factory call, and counts must be readable from
// the test without a pointer to that object.
Counts g_counts;

// Launches a scene with one red square over the whole surface.
class CountingApplication : public Application {
public:
    CountingApplication() { ++g_counts.made; }
    bool applicationDidFinishLaunching() override
    {
        ++g_counts.launched;
        // Four pixels of 4 bytes each, opaque red, which is the colour the test later expects at
        // the centre.
        const uint8_t red[4 * 4] = {230, 20, 20, 255, 230, 20, 20, 255, 230, 20, 20, 255, 230, 20, 20, 255};
        Sprite* square = Sprite::createWithTexture(Texture2D::createWithPixels(red, 2, 2));
        Size size = Director::getInstance()->getWinSize();
        square->setPosition(size.width / 2, size.height / 2);
        // The scale multiplies the texture's own 2 x 2 size, so the square comes out larger than
        // the window and covers its centre.
        square->setScale(size.width, size.height);
        Scene* scene = Scene::create();
        scene->addChild(square);
        Director::getInstance()->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override { ++g_counts.background; }
    void applicationWillEnterForeground() override { ++g_counts.foreground; }
};

// Counts the posts of one notification for as long as it lives. The observer holds a pointer to
// this object, which is why the destructor must remove it, and why the object must stay where it
// was made.
class NotificationCounter {
public:
    explicit NotificationCounter(const std::string& name) : m_name(name)
    {
        NotificationCenter::getInstance()->addObserver(this, name, [this] { ++count; });
    }
    ~NotificationCounter() { NotificationCenter::getInstance()->removeObserver(this, m_name); }
    int count = 0;

private:
    std::string m_name;
};

// Returns red, green and blue without alpha, or an empty list when reading fails, which equals no
// expected colour. For 64 x 48 the index is (24 * 64 + 32) * 4 = 6272.
std::vector<uint8_t> centrePixel(int width, int height)
{
    std::vector<uint8_t> rgba;
    if (!hosts::Screenshot::readFramebuffer(width, height, rgba)) {
        return {};
    }
    size_t at = (static_cast<size_t>(height / 2) * width + width / 2) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2]};
}

TEST(HostEntries, RecreatedSurfaceReloadsAndPostsForegroundOnceWithoutASecondApplication)
{
    if (HostEntries::application() != nullptr) {
        GTEST_SKIP() << "the first surface launches once per process, and that was an earlier run";
    }
    OffscreenContext context;
    ASSERT_TRUE(context.init(64, 48));
    int factoryCalls = 0;
    HostEntries::setApplicationFactory([&factoryCalls]() -> Application* {
        ++factoryCalls;
        return new CountingApplication();
    });
    // Both counters are registered before the first surface, so a foreground post made by mistake
    // during the launch would be counted.
    NotificationCounter cameBack("event_come_to_foreground");
    NotificationCounter wentAway("event_come_to_background");

    HostEntries::surfaceCreated(64, 48);
    EXPECT_EQ(factoryCalls, 1);
    EXPECT_EQ(g_counts.launched, 1);
    EXPECT_EQ(cameBack.count, 0) << "the first surface is no return";
    EXPECT_EQ(Director::getInstance()->getFrameSize().width, 64);
    EXPECT_EQ(Director::getInstance()->getFrameSize().height, 48);
    ASSERT_NE(HostEntries::application(), nullptr);
    // Launching alone draws nothing to compare; one frame has to run before the pixel is read.
    HostEntries::frame(1.0f / 60);
    EXPECT_EQ(centrePixel(64, 48), (std::vector<uint8_t>{230, 20, 20}));

    HostEntries::enterBackground();
    EXPECT_EQ(g_counts.background, 1);
    EXPECT_EQ(wentAway.count, 1);

    // The phone takes the GL context away while the game is in the background.
    ASSERT_TRUE(context.recreate());
    // The new surface comes before the return to the foreground. Together the two calls must post
    // the event once, not twice, and must not make or launch a second application.
    HostEntries::surfaceCreated(64, 48);
    HostEntries::enterForeground();
    EXPECT_EQ(factoryCalls, 1);
    EXPECT_EQ(g_counts.made, 1);
    EXPECT_EQ(g_counts.launched, 1);
    EXPECT_EQ(g_counts.foreground, 1);
    EXPECT_EQ(cameBack.count, 1);
    HostEntries::frame(1.0f / 60);
    EXPECT_EQ(centrePixel(64, 48), (std::vector<uint8_t>{230, 20, 20})) << "the texture came back in the new context";

    // A game that owns the step gets every call; an empty handler brings the default back.
    std::vector<int> seen;
    // Width and height are packed into one number, 64 * 1000 + 48 = 64048. A list with that single
    // entry proves both the values and that there was one call. The foreground count stays at 1,
    // so the default step was left out.
    HostEntries::setSurfaceCreatedHandler([&seen](int w, int h) { seen.push_back(w * 1000 + h); });
    HostEntries::surfaceCreated(64, 48);
    EXPECT_EQ(seen, std::vector<int>{64048});
    EXPECT_EQ(cameBack.count, 1);
    // The handler refers to the local list, so it must be gone before the test ends.
    HostEntries::setSurfaceCreatedHandler(nullptr);
    HostEntries::surfaceCreated(64, 48);
    EXPECT_EQ(cameBack.count, 2);
    EXPECT_EQ(factoryCalls, 1);
}

// Positions are in layout points. Exact comparison of the floats is fine here, because halving
// these whole pixel values loses nothing.
struct Event {
    std::string what;
    int id;
    float x, y;
    bool operator==(const Event&) const = default;
};

// Lets the test framework print readable events when the lists differ.
std::ostream& operator<<(std::ostream& out, const Event& e)
{
    return out << e.what << " " << e.id << " (" << e.x << ", " << e.y << ")";
}

class Recorder : public TouchDelegate {
public:
    bool touchBegan(Touch* t) override { return record("began", t); }
    void touchMoved(Touch* t) override { record("moved", t); }
    void touchEnded(Touch* t) override { record("ended", t); }
    void touchCancelled(Touch* t) override { record("cancelled", t); }
    std::vector<Event> events;

private:
    // The result matters for touchBegan, the one callback that returns it: true says that this
    // delegate takes the touch.
    bool record(const char* what, Touch* t)
    {
        events.push_back({what, t->getId(), t->getLocation().x, t->getLocation().y});
        return true;
    }
};

TEST(HostEntries, EveryTouchIsDispatchedOnItsOwnInLayoutPointsYUp)
{
    // Two pixels a point: a 2048 x 1536 surface showing the 1024 x 768 layout.
    Director::getInstance()->setFrameSize(2048, 1536);
    Director::getInstance()->setDesignResolutionSize(1024, 768);
    Recorder recorder;
    TouchDispatcher::getInstance()->addTargetedDelegate(&recorder, 0, false);

    const int ids[] = {3, 7};
    const float xs[] = {100, 2000};
    // The host counts y downwards in pixels. 1536 - 200 lies 200 pixels above the lower edge,
    // which is 100 points; 0 is the upper edge, which is 768 points.
    const float ys[] = {1536 - 200, 0};
    HostEntries::touchesBegan(2, ids, xs, ys);
    const float movedX[] = {300};
    const float movedY[] = {1536 - 400};
    HostEntries::touchesMoved(1, ids, movedX, movedY);
    // No touch with this id has begun, so the move must leave no event.
    const int unknown[] = {9};
    HostEntries::touchesMoved(1, unknown, movedX, movedY);
    HostEntries::touchesEnded(2, ids, xs, ys);
    // Touch 3 has ended already, so this cancel must leave no event either; the expected list
    // stops at the two ends.
    HostEntries::touchesCancelled(1, ids, xs, ys);
    TouchDispatcher::getInstance()->removeDelegate(&recorder);

    const std::vector<Event> expected = {
        {"began", 3, 50, 100}, {"began", 7, 1000, 768}, {"moved", 3, 150, 200},
        {"ended", 3, 50, 100}, {"ended", 7, 1000, 768},
    };
    EXPECT_EQ(recorder.events, expected);
}

class BackCounter : public KeypadDelegate {
public:
    void keyBackClicked() override { ++backs; }
    int backs = 0;
};

TEST(HostEntries, BackKeyGoesToTheKeypadReceiver)
{
    BackCounter counter;
    KeypadDispatcher::getInstance()->setDelegate(&counter);
    HostEntries::backKey();
    HostEntries::backKey();
    // The third press has no receiver: it must pass quietly, and the count stays at 2.
    KeypadDispatcher::getInstance()->setDelegate(nullptr);
    HostEntries::backKey();
    EXPECT_EQ(counter.backs, 2);
}

} // namespace
} // namespace engine
