/*
 * Gives each activity test a reward store of its own and the gestures to work the tools. The suite
 * set-up makes a temporary directory named after the process, so parallel runs do not share files;
 * SetUp then replaces the store inside it before each test.
 */
#include "support/ActivityTestSupport.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Classes/Component/TargetRectMoveItem.h"
#include "Classes/util/SoundUtil.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/core/UserDefault.h"
#include "engine/scene/Node.h"

namespace engine::test {

namespace fs = std::filesystem;

fs::path ActivityTest::s_dir;

void ActivityTest::SetUpTestSuite()
{
    // The last argument keeps a driver already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    s_dir = fs::temp_directory_path() / ("mellivo-activity-" + std::to_string(getpid()));
    fs::create_directories(s_dir);
    FileUtils::getInstance()->setWritablePath(s_dir.string());
}

void ActivityTest::TearDownTestSuite()
{
    SoundUtil::purgeInstance();
    AudioEngine::getInstance()->end();
    UserDefault::getInstance()->resetForPath("");
    fs::remove_all(s_dir);
}

void ActivityTest::SetUp()
{
    StageTest::SetUp();
    // Every test starts with nothing won.
    fs::remove(s_dir / "UserDefault.sqlite");
    UserDefault::getInstance()->resetForPath((s_dir / "UserDefault.sqlite").string());
    // Restarts the drand48 family at the same point, so a test draws the same numbers whichever
    // tests ran before it.
    srand48(7);
}

void ActivityTest::tap(Vec2 at)
{
    Touch* finger = began(at, 90);
    advance(kFrameStep);
    ended(finger);
}

Vec2 ActivityTest::worldOf(const Node* node)
{
    const Node* parent = node->getParent();
    // Without a parent the position is already the outermost one.
    return parent != nullptr ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

Touch* ActivityTest::workOn(TargetRectMoveItem* tool, const Node* target, int rubs, Touch* finger)
{
    // A touch handed in is carried on with, so one grab can work several targets in turn.
    if (finger == nullptr) {
        finger = began(worldOf(tool), 91);
    }
    const Rect area = tool->_getAcionRectWolrd();
    const Vec2 areaCentre(area.getMidX(), area.getMidY());
    const Vec2 targetCentre = target->convertToWorldSpace(
        Vec2(target->getContentSize().width * 0.5f, target->getContentSize().height * 0.5f));
    // Moves by the gap between the centres, not to the target, since the working area may lie away
    // from the finger. From (100, 80) to (300, 200) that is (200, 120).
    moveBy(finger, targetCentre - areaCentre);
    for (int i = 0; i < rubs; ++i) {
        // Steps 4 points right, then 4 back; an odd count ends 4 points to the right.
        moveBy(finger, Vec2(i % 2 == 0 ? 4.0f : -4.0f, 0.0f));
    }
    return finger;
}

} // namespace engine::test
