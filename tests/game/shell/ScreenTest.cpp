/*
 * Gives each test a fresh offscreen game stage and steps it by hand. The suite setup points file
 * access at the real assets and keeps everything written, including the user-defaults store, in a
 * folder named after the process id. The per-test setup then resets the director and sizes the
 * stage before a test passes its scene to runScene. From there advance and tap draw frames of 1/60
 * second, and the node queries look at whatever scene is running at that moment, so ask again
 * after a scene change.
 */
#include "ScreenTest.h"

#include <cstdlib>
#include <unistd.h>

#include "Classes/Scene/GameManager.h"
#include "Classes/util/STVisibleRect.h"
#include "Classes/util/SoundUtil.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/UserDefault.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Scene.h"
#include "support/EngineTestSupport.h"

namespace screentest {

namespace fs = std::filesystem;
using engine::Director;

namespace {
constexpr float kFrame = 1.0f / 60.0f;
int s_nextTouchId = 100;
} // namespace

fs::path ScreenTest::s_dir;

NotificationLog::NotificationLog(const std::vector<std::string>& names, const std::string& letters) : m_names(names)
{
    for (size_t i = 0; i < names.size(); ++i) {
        char letter = letters[i];
        // The letter is captured by value because this loop's variable is gone when a post
        // arrives. Watching two names with letters "ab" and posting the second, then the first,
        // leaves "ba". The letters string must be at least as long as the list of names.
        engine::NotificationCenter::getInstance()->addObserver(this, names[i], [this, letter] { seen += letter; });
    }
}

NotificationLog::~NotificationLog()
{
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
}

void ScreenTest::SetUpTestSuite()
{
    // The last argument 0 keeps a driver already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    s_dir = fs::temp_directory_path() / ("mellivo-screens-" + std::to_string(getpid()));
    fs::create_directories(s_dir);
    engine::FileUtils::getInstance()->setAssetRoot(MELLIVO_ASSET_DIR);
    engine::FileUtils::getInstance()->setWritablePath(s_dir.string());
    engine::UserDefault::getInstance()->resetForPath((s_dir / "UserDefault.sqlite").string());
}

void ScreenTest::TearDownTestSuite()
{
    engine::test::resetDirector();
    SoundUtil::purgeInstance();
    engine::AudioEngine::getInstance()->end();
    engine::UserDefault::getInstance()->resetForPath("");
    // Goes last, once the store has been moved off its file in this folder.
    fs::remove_all(s_dir);
}

void ScreenTest::SetUp()
{
    // A fatal failure here makes gtest skip the test body, though TearDown still runs.
    ASSERT_TRUE(engine::test::ensureGL(1024, 768)) << "no offscreen GL context";
    engine::test::resetDirector();
    Director* director = Director::getInstance();
    director->setFrameSize(1024, 768);
    director->setDesignResolutionSize(1024, 768);
    namespaceST::STVisibleRect::setupVisibleRect(engine::Size(1024, 768), engine::Size(1024, 768));
    GameManager::getInstance();
    srand48(7);
}

void ScreenTest::TearDown()
{
    engine::test::resetDirector();
    // The manager is a singleton, so a flag left set would leak into the next test.
    EXPECT_FALSE(GameManager::getInstance()->getDialogIsShowing()) << "a dialog was left showing";
}

void ScreenTest::runScene(engine::Scene* scene)
{
    ASSERT_NE(scene, nullptr);
    Director::getInstance()->runWithScene(scene);
}

void ScreenTest::advance(float seconds)
{
    // Rounds to the nearest frame: 0.5 s draws 30, 0.01 s draws 1 and 0.008 s draws none.
    for (int i = 0, n = static_cast<int>(seconds / kFrame + 0.5f); i < n; ++i) {
        Director::getInstance()->drawFrame(kFrame);
    }
}

void ScreenTest::tap(const engine::Vec2& point)
{
    engine::RefPtr<engine::Touch> touch(new engine::Touch(s_nextTouchId++, point));
    touch->release();
    engine::TouchDispatcher::getInstance()->touchesBegan({touch.get()});
    // No frame follows the release, so call advance when a result needs one.
    Director::getInstance()->drawFrame(kFrame);
    engine::TouchDispatcher::getInstance()->touchesEnded({touch.get()});
}

engine::Vec2 ScreenTest::worldPositionOf(const engine::Node* node)
{
    if (node->getParent() == nullptr) {
        return node->getPosition();
    }
    // A node's position is in its parent's space, so the parent does the conversion.
    return node->getParent()->convertToWorldSpace(node->getPosition());
}

engine::Node* ScreenTest::mainLayer()
{
    engine::Scene* scene = Director::getInstance()->getRunningScene();
    if (scene == nullptr || scene->getChildren().empty()) {
        return nullptr;
    }
    return scene->getChildren().front();
}

std::string ScreenTest::mainLayerName()
{
    engine::Node* layer = mainLayer();
    return layer != nullptr ? layer->getClassName() : "";
}

std::vector<engine::Node*> ScreenTest::findAll(engine::Node* node, const std::string& className)
{
    std::vector<engine::Node*> found;
    if (node == nullptr) {
        return found;
    }
    for (engine::Node* child : node->getChildren()) {
        if (child->getClassName() == className) {
            found.push_back(child);
        }
        // Puts a child ahead of its own descendants in the result.
        std::vector<engine::Node*> below = findAll(child, className);
        found.insert(found.end(), below.begin(), below.end());
    }
    return found;
}

} // namespace screentest
