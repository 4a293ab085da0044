// The random-touch soak: a seeded monkey plays the whole game through the host entries and must
// always find its way home. MELLIVO_SOAK_EVENTS and MELLIVO_SOAK_SEED make a longer or another run
// (scripts/soak runs 50,000 events in the sanitizer build).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Classes/Scene/GameApplication.h"
#include "Monkey.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/core/UserDefault.h"
#include "engine/host/HostEntries.h"
#include "support/EngineTestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrameWidth = 160;
constexpr int kFrameHeight = 120;

long fromEnvironment(const char* name, long fallback)
{
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') {
        return fallback;
    }
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    return (end != nullptr && *end == '\0' && value > 0) ? value : fallback;
}

TEST(Monkey, RandomPlayNeverCrashesAndAlwaysFindsItsWayHome)
{
    long events = fromEnvironment("MELLIVO_SOAK_EVENTS", 5000);
    long seed = fromEnvironment("MELLIVO_SOAK_SEED", 20261222);
    fs::path dir = fs::temp_directory_path() / ("mellivo-soak-" + std::to_string(getpid()));
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "storage");
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setAssetRoot(MELLIVO_ASSET_DIR);
    files->setWritablePath((dir / "data").string());
    files->setExternalStoragePath((dir / "storage").string());
    engine::UserDefault::getInstance()->resetForPath((dir / "data" / "UserDefault.sqlite").string());
    engine::LogRing::setEcho(false);

    ASSERT_TRUE(engine::test::ensureGL(kFrameWidth, kFrameHeight));
    GameApplication::installAsHostApplication();
    engine::HostEntries::surfaceCreated(kFrameWidth, kFrameHeight);
    ASSERT_NE(engine::HostEntries::application(), nullptr);
    // The launch seeds the game's random source with the time; the run must repeat exactly.
    srand48(seed);

    soak::Monkey monkey(static_cast<uint32_t>(seed), kFrameWidth, kFrameHeight);
    bool ok = monkey.run(static_cast<int>(events));
    std::printf("soak: %ld events, seed %ld, %d walks home, screens: %s\n", events, seed, monkey.homeWalks(),
                monkey.screensSeen().c_str());
    EXPECT_TRUE(ok) << monkey.failure() << "; seed " << seed;
    EXPECT_NE(monkey.screensSeen().find("GameSelectLayer"), std::string::npos) << monkey.screensSeen();

    engine::test::resetDirector();
    engine::AudioEngine::getInstance()->end();
    engine::UserDefault::getInstance()->resetForPath("");
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
