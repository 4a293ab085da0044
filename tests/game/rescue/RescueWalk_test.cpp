// Plays the rescue house as a host drives the game: launched through the surface entry, every
// frame and every finger through the host entries (pixels, y down). From the map into the house,
// each of the six bees treated with small finger moves, the boards, play again, and next at the
// end. Screenshots of each ailment before and after go to build/test-out/rescue-walk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Classes/Component/FadeSprite.h"
#include "Classes/Component/TargetRectMoveItem.h"
#include "Classes/Rescue/RescueLayer.h"
#include "Classes/Rescue/RescueRoleLayer.h"
#include "Classes/Reward/GameOverBoard.h"
#include "Classes/Scene/GameApplication.h"
#include "Classes/util/SoundUtil.h"
#include "RubbingFinger.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/UserDefault.h"
#include "engine/host/HostEntries.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/MenuItemSprite.h"
#include "support/EngineTestSupport.h"

namespace {

namespace fs = std::filesystem;
using engine::Director;
using engine::HostEntries;
using engine::Vec2;

// Half the design size keeps the software renderer quick; points are then two pixels each way.
constexpr int kWidth = 512;
constexpr int kHeight = 384;
// Tied to the surface size: 512 pixels stand for 1024 points. Change it together with kWidth and
// kHeight, or touches land in the wrong place.
constexpr float kPixelsPerPoint = 0.5f;
constexpr float kFrame = 1.0f / 60.0f;
// Indexed by bee, in the same order as kBees. The bee's index is also the issue type its patient
// screen must report, so these orders have to stay in step.
const char* const kAilmentNames[] = {"water", "net", "fever", "bugs", "wing", "eye"};
const Vec2 kBees[] = {{523, 220}, {177, 205}, {192, 419}, {557, 582}, {706, 430}, {858, 243}};
const Vec2 kRescueHouseOnMap{894, 290};

// One finger of the host: layout points in, pixels with y down to the entries.
class HostFinger {
public:
    void down(Vec2 at) { send(&HostEntries::touchesBegan, at); }
    void move(Vec2 at) { send(&HostEntries::touchesMoved, at); }
    // A lift carries no point of its own and is sent where the finger last was.
    void up() { send(&HostEntries::touchesEnded, m_at); }

private:
    using Entry = void (*)(int, const int*, const float*, const float*);
    // Scales points to pixels and turns y over, since layout y grows upwards and surface y
    // downwards. The point (523, 220) goes out as x = 261.5 and y = 384 - 110 = 274.
    void send(Entry entry, Vec2 at)
    {
        m_at = at;
        // The same id in the began, moved and ended events makes them one continuous touch.
        const int id = 7;
        const float x = at.x * kPixelsPerPoint;
        const float y = static_cast<float>(kHeight) - at.y * kPixelsPerPoint;
        entry(1, &id, &x, &y);
    }
    Vec2 m_at;
};

class RescueWalk : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The final 0 means "don't overwrite", so an audio driver already set in the environment
        // wins over the silent one.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        s_dir = fs::path(MELLIVO_BINARY_DIR) / "test-out" / "rescue-walk";
        // Clears the screenshots and saved settings of the previous run, so the walk starts from
        // an empty state and old pictures can't pass for new ones.
        fs::remove_all(s_dir);
        fs::create_directories(s_dir / "data");
        engine::FileUtils::getInstance()->setAssetRoot(MELLIVO_ASSET_DIR);
        engine::FileUtils::getInstance()->setWritablePath((s_dir / "data").string());
        engine::UserDefault::getInstance()->resetForPath((s_dir / "data" / "UserDefault.sqlite").string());
    }
    static void TearDownTestSuite()
    {
        engine::test::resetDirector();
        SoundUtil::purgeInstance();
        engine::AudioEngine::getInstance()->end();
        engine::UserDefault::getInstance()->resetForPath("");
    }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so nothing is drawn without a
        // context.
        ASSERT_TRUE(engine::test::ensureGL(kWidth, kHeight)) << "no offscreen GL context";
        engine::test::resetDirector();
    }

    void frame()
    {
        HostEntries::frame(kFrame);
        m_clock += kFrame;
    }
    // Adds half a frame before truncating, because the float division can land just under a whole
    // number: 0.3 s should be 18 frames, not 17.
    void advance(float seconds)
    {
        for (int i = 0, n = static_cast<int>(seconds / kFrame + 0.5f); i < n; ++i) {
            frame();
        }
    }
    // Frames until the condition holds; false when it has not within the time.
    bool advanceUntil(const std::function<bool()>& condition, float seconds)
    {
        // The condition is tested ahead of a frame, so one that already holds costs no time. The
        // test after the loop covers what the last frame changed.
        for (int i = 0, n = static_cast<int>(seconds / kFrame); i < n && !condition(); ++i) {
            frame();
        }
        return condition();
    }
    // The frame between press and lift lets the game see the finger down before it goes up.
    void tap(Vec2 at)
    {
        HostFinger finger;
        finger.down(at);
        frame();
        finger.up();
        frame();
    }
    // A node's position is given in its parent's space, so the parent does the conversion to world
    // points.
    void tapButton(const engine::Node* button) { tap(button->getParent()->convertToWorldSpace(button->getPosition())); }
    // Updates the caller's point too; successive deltas then add up along the real path of the
    // finger.
    void move(HostFinger& finger, Vec2& at, Vec2 delta)
    {
        at += delta;
        finger.move(at);
        frame();
    }
    // Reads back what the last frame drew, writes it to disk for a person to look at and keeps it
    // in memory under its name for difference().
    void shot(const std::string& name)
    {
        std::vector<uint8_t> rgba = Director::getInstance()->getRenderer()->readPixels(0, 0, kWidth, kHeight);
        engine::Image* image = engine::Image::create(kWidth, kHeight, std::move(rgba));
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->saveToFile((s_dir / (name + ".png")).string()));
        m_shots[name] = image;
        // Without this reference the autoreleased picture would be gone before a later comparison
        // needs it.
        image->retain();
    }
    // The mean colour difference between two shots around a layout point.
    double difference(const std::string& a, const std::string& b, Vec2 at) const
    {
        // Averages over a square of 7 by 7 pixels, which evens out small differences at a single
        // pixel. A pixel adds its three channel differences, so the result runs from 0 to 765.
        // Image rows count from the top: the point (523, 220) becomes column 261 and row 383 - 110
        // = 273. Points need three pixels of room to the border, as nothing here clips.
        double sum = 0;
        int count = 0;
        for (int dy = -3; dy <= 3; ++dy) {
            for (int dx = -3; dx <= 3; ++dx) {
                const int x = static_cast<int>(at.x * kPixelsPerPoint) + dx;
                const int y = kHeight - 1 - (static_cast<int>(at.y * kPixelsPerPoint) + dy);
                const engine::Color4B p = m_shots.at(a)->getPixel(x, y);
                const engine::Color4B q = m_shots.at(b)->getPixel(x, y);
                sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
                ++count;
            }
        }
        return sum / count;
    }
    void TearDown() override
    {
        for (auto& [name, image] : m_shots) {
            image->release();
        }
    }

    // The first child of the running scene, or null before a scene runs or while it is empty.
    // Which screen is up is judged by this node.
    static engine::Node* mainLayer()
    {
        engine::Scene* scene = Director::getInstance()->getRunningScene();
        return scene == nullptr || scene->getChildren().empty() ? nullptr : scene->getChildren().front();
    }
    // Null when another screen is in front, since the cast of a different type or of null gives
    // null.
    static RescueLayer* house() { return dynamic_cast<RescueLayer*>(mainLayer()); }
    template<typename T>
    static T* childOfHouse()
    {
        // Searches direct children and returns the first match. Null means either that the house
        // isn't up or that it holds no such child, which the checks for a closed board or patient
        // screen use.
        if (house() == nullptr) {
            return nullptr;
        }
        for (engine::Node* child : house()->getChildren()) {
            if (auto* found = dynamic_cast<T*>(child)) {
                return found;
            }
        }
        return nullptr;
    }

    static fs::path s_dir;
    float m_clock = 0;
    std::map<std::string, engine::Image*> m_shots;
};

fs::path RescueWalk::s_dir;

TEST_F(RescueWalk, FromTheMapThroughAllSixBeesToTheNextRoom)
{
    // Has to come first, because creating the surface launches whichever application is installed.
    GameApplication::installAsHostApplication();
    HostEntries::surfaceCreated(kWidth, kHeight);
    srand48(5);
    ASSERT_TRUE(advanceUntil([] { return mainLayer() != nullptr && mainLayer()->getClassName() == "HomeScene"; }, 6));
    advance(2.5f);
    tap({512, 384});
    ASSERT_TRUE(
        advanceUntil([] { return mainLayer() != nullptr && mainLayer()->getClassName() == "GameSelectLayer"; }, 3));
    advance(3.0f);
    shot("map");
    tap(kRescueHouseOnMap);
    // Waits for the transition to end as well, so that the picture shows the finished room and the
    // first bee is tapped after the change of scene.
    ASSERT_TRUE(advanceUntil([] { return house() != nullptr && !Director::getInstance()->isInTransition(); }, 3));
    shot("room");

    std::vector<float> seconds;
    std::string lastReward;
    for (int i = 0; i < RescueLayer::kBeeCount; ++i) {
        const std::string name = std::to_string(i) + "_" + kAilmentNames[i];
        SCOPED_TRACE(name);
        tap(kBees[i]);
        RescueRoleLayer* patient = childOfHouse<RescueRoleLayer>();
        ASSERT_NE(patient, nullptr);
        EXPECT_EQ(patient->getIssueType(), i);
        // Lets the bee slide in; tool and marks are then at rest before the picture and the
        // distances are taken.
        advance(1.0f);
        shot(name + "_before");

        // Grab the tool, carry it over each mark in moves of up to 8 points, rub there with
        // strokes of 5 to 10 points, one move a frame; count the moves over the mark.
        TargetRectMoveItem* tool = patient->getTool();
        HostFinger finger;
        Vec2 at = tool->getPosition();
        finger.down(at);
        frame();
        // Counts moves with the tool over a mark, during the approach and while rubbing. At one
        // move a frame, 90 of them are 1.5 s.
        int overMark = 0;
        int strokes = 0;
        for (FadeSprite* mark : patient->getOverlays()) {
            if (mark->getOpacity() == 0) {
                continue;
            }
            // The way from the centre of the tool's working area to the centre of the mark, so it
            // doesn't matter where on the tool the finger holds it. For 100 points, ceil(100 / 8)
            // gives 13 equal moves of about 7.7.
            const Vec2 delta = rescuetest::centreOf(mark) - rescuetest::workingCentreOf(tool);
            const int moves = static_cast<int>(std::ceil(delta.length() / 8.0f));
            for (int m = 0; m < moves; ++m) {
                move(finger, at, delta / static_cast<float>(moves));
                overMark += rescuetest::isOver(tool, mark) ? 1 : 0;
            }
            // Strokes come in pairs of equal length: +5, -5, +6, -6 up to +10, -10, then 5 again,
            // so the tool returns to the centre after a pair. The count runs on across marks; a
            // mark that ends on an outward stroke does no harm, because the next distance is
            // measured from where the tool then is.
            for (int m = 0; m < 1000 && mark->getOpacity() != 0; ++m, ++strokes) {
                const float length = 5.0f + static_cast<float>((strokes / 2) % 6);
                move(finger, at, {strokes % 2 == 0 ? length : -length, 0});
                ++overMark;
                // Taken after about one second of rubbing; a mark that fades sooner leaves no such
                // picture.
                if (m == 60) {
                    shot(name + "_during");
                }
            }
            ASSERT_EQ(mark->getOpacity(), 0);
        }
        seconds.push_back(static_cast<float>(overMark) / 60.0f);
        finger.up();
        ASSERT_TRUE(advanceUntil([patient] { return patient->isHealed(); }, 1.0f));
        advance(0.3f);
        shot(name + "_after");
        for (FadeSprite* mark : patient->getOverlays()) {
            const Vec2 spot = rescuetest::centreOf(mark);
            // The marks were faded, not moved, so their centres still point at the treated spots.
            // A mean of 30 out of 765 has to separate the two pictures there.
            EXPECT_GT(difference(name + "_before", name + "_after", spot), 30.0) << spot.x << ", " << spot.y;
        }

        GameOverBoard* board = childOfHouse<GameOverBoard>();
        ASSERT_NE(board, nullptr);
        // Read while the board is up, because pressing its button closes it. The name from the
        // last round decides which room is expected at the end.
        lastReward = board->getRewardName();
        // Gives the board time to grow, so its button has a real place on the screen to tap.
        advance(1.5f);
        if (i == 0) {
            shot("board");
        }
        // After the last bee the board stays open, since its other button is pressed below.
        if (i + 1 < RescueLayer::kBeeCount) {
            tapButton(board->getPlayAgainButton());
            EXPECT_EQ(childOfHouse<GameOverBoard>(), nullptr);
            advance(1.0f);
            EXPECT_EQ(childOfHouse<RescueRoleLayer>(), nullptr) << "the patient screen has slid away";
        }
    }

    for (int i = 0; i < RescueLayer::kBeeCount; ++i) {
        std::printf("rubbing %s: %.2f s\n", kAilmentNames[i], seconds[i]);
        // The bugs' figure adds up four marks, so the limits for a single mark don't fit it.
        if (i != kRescueRoleIssueBugs) {
            EXPECT_GE(seconds[i], 1.5f) << kAilmentNames[i];
            EXPECT_LE(seconds[i], 8.0f) << kAilmentNames[i];
        }
    }

    // Marks the log before the tap, so an earlier message about entering a room can't satisfy the
    // check.
    const size_t mark = engine::LogRing::mark();
    tapButton(childOfHouse<GameOverBoard>()->getNextButton());
    // The folder in the reward's name chooses the room: a name such as "Work/color/13.png" leads
    // to the work scene, one without "Work" to the dress scene.
    const bool toWorkshop = lastReward.find("Work") != std::string::npos;
    EXPECT_TRUE(engine::LogRing::containsSince(mark, toWorkshop ? "GameController::enterWorkScene"
                                                                : "GameController::enterDressScene"))
        << "after " << lastReward;
}

} // namespace
