/*
 * Follows particle systems from loading to drawing: a definition comes from a plist file or a
 * Config, runs for simulated time and is judged by its particle count, its log lines or the pixels
 * on screen. The engine's own definitions are found under the asset root set in SetUp(), while
 * damaged ones are written to a temporary directory and loaded by full path. Tests that check
 * exact pixels start from still(), whose single long-lived particle has a predictable place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "support/EngineTestSupport.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using test::colorNear;

constexpr float kStep = 1.0f / 60.0f;
constexpr Color4B kBlack{0, 0, 0, 255};
constexpr Color4B kWhite{255, 255, 255, 255};

class ParticleSystemTest : public test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // Names such as "Particle/spray.plist" are relative to this root, so it has to be set
        // before a test loads one.
        FileUtils::getInstance()->setAssetRoot(MELLIVO_ASSET_DIR);
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    void run(float seconds)
    {
        // The margin absorbs the rounding of t: sixty float steps of 1/60 may sum to slightly
        // under 1, and without it run(1.0f) could draw a 61st frame.
        for (float t = 0.0f; t < seconds - 1e-4f; t += kStep) {
            frame(kStep);
        }
    }
    // One white square particle that lives long, falls or flies as the test says.
    static ParticleSystem::Config still()
    {
        ParticleSystem::Config c;
        c.maxParticles = 1;
        // At 1000 births a second the one allowed particle is due within the first frame, and its
        // life of 100 s outlasts the tests.
        c.emissionRate = 1000;
        c.life = 100;
        c.startSize = 6;
        c.endSize = 6;
        // With this blend an opaque white particle replaces the background completely, which lets
        // the pixel checks use a tolerance of 0.
        c.blendSource = GL_ONE;
        c.blendDestination = GL_ONE_MINUS_SRC_ALPHA;
        return c;
    }
    Scene* scene = nullptr;
};

// One row of expected values. They mirror the plist asset, so editing that file means editing its
// row too.
struct DefinitionCase {
    const char* file;
    float duration;
    size_t total;
    BlendFunc blend;
    float gravityY;
};

TEST_F(ParticleSystemTest, LoadsOurDefinitionsWithTheirEmbeddedTextures)
{
    const DefinitionCase cases[] = {
        {"Particle/starBlink.plist", 0.6f, 24, {GL_SRC_ALPHA, GL_ONE}, 0.0f},
        {"Particle/spray.plist", -1.0f, 120, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, -160.0f},
        {"Particle/eyeDrop.plist", -1.0f, 8, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, -700.0f},
    };
    for (const DefinitionCase& c : cases) {
        SCOPED_TRACE(c.file);
        ParticleSystem* ps = ParticleSystem::create(c.file);
        ASSERT_NE(ps, nullptr);
        EXPECT_FLOAT_EQ(ps->getDuration(), c.duration);
        EXPECT_EQ(ps->getTotalParticles(), c.total);
        EXPECT_EQ(ps->getBlendFunc(), c.blend);
        EXPECT_FLOAT_EQ(ps->getGravity().y, c.gravityY);
        ASSERT_NE(ps->getTexture(), nullptr);
        // A texture that cannot be loaded is replaced by the placeholder, so a non-null pointer
        // alone would not prove that the embedded picture was decoded.
        EXPECT_NE(ps->getTexture(), TextureCache::getInstance()->getPlaceholder());
        EXPECT_GT(ps->getTexture()->getPixelsWide(), 1);
    }
}

TEST_F(ParticleSystemTest, BadDefinitionsAreRefusedOrRepairedWithALogLine)
{
    fs::path dir = fs::path(::testing::TempDir()) / "mellivo-particles";
    fs::create_directories(dir);
    // This one is cut off in the middle of its XML, while the next is well formed but has an array
    // where the dictionary belongs. Both streams are temporaries, so the files are flushed and
    // closed by the end of each statement.
    std::ofstream(dir / "broken.plist") << "<plist><dict><key>duration</key>";
    std::ofstream(dir / "array.plist") << "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>";
    // A NUL inside a string: the texture's name is ignored, never the end of the program.
    {
        // The inner block closes the stream, so the file is complete on disk before it is loaded
        // below.
        std::ofstream nul(dir / "nul.plist", std::ios::binary);
        nul << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>textureFileName</key><string>a";
        // The NUL is written by itself because a string literal streamed as a C string would end
        // at it, losing what follows.
        nul.put('\0');
        nul << "b.png</string></dict></plist>";
    }
    {
        // The mark is taken before the call, so a matching line left by an earlier case cannot
        // satisfy the check.
        size_t mark = LogRing::mark();
        ParticleSystem* nul = ParticleSystem::create((dir / "nul.plist").string());
        ASSERT_NE(nul, nullptr);
        EXPECT_EQ(nul->getTexture(), TextureCache::getInstance()->getPlaceholder());
        EXPECT_TRUE(LogRing::containsSince(mark, "the textureFileName of a definition is damaged"));
    }
    // "missing.plist" is deliberately not written. The three fail for different reasons, so only
    // the common prefix of the log line is checked.
    for (const std::string name : {"missing.plist", "broken.plist", "array.plist"}) {
        SCOPED_TRACE(name);
        size_t mark = LogRing::mark();
        EXPECT_EQ(ParticleSystem::create((dir / name).string()), nullptr);
        EXPECT_TRUE(LogRing::containsSince(mark, "ParticleSystem: "));
    }

    // Damaged numbers and no texture: a usable emitter with a visible placeholder.
    std::ofstream(dir / "greedy.plist") << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                           "<key>maxParticles</key><integer>4000000000</integer>"
                                           "<key>particleLifespan</key><real>nan</real>"
                                           "<key>textureFileName</key><string>nowhere.png</string></dict></plist>";
    // Numbers no integer can hold where integers belong: the defaults stay, nothing is cast blindly.
    std::ofstream(dir / "wild.plist") << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                         "<key>blendFuncSource</key><integer>-1</integer>"
                                         "<key>blendFuncDestination</key><real>1e30</real>"
                                         "<key>positionType</key><real>-1e30</real>"
                                         "<key>emitterType</key><real>1e30</real></dict></plist>";
    {
        size_t mark = LogRing::mark();
        ParticleSystem* wild = ParticleSystem::create((dir / "wild.plist").string());
        ASSERT_NE(wild, nullptr);
        EXPECT_EQ(wild->getBlendFunc(), (BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
        EXPECT_EQ(wild->getPositionType(), ParticleSystem::PositionType::Free);
        // One line for each of the two blend keys: -1 and 1e30 are both refused.
        EXPECT_EQ(LogRing::countSince(mark, "is no blend factor"), 2u);
    }

    size_t mark = LogRing::mark();
    ParticleSystem* greedy = ParticleSystem::create((dir / "greedy.plist").string());
    ASSERT_NE(greedy, nullptr);
    // 4000000000 does not fit a signed 32-bit integer; the count is limited to 10000. The lifespan
    // of nan becomes 1, since a comparison with nan is false and such a life could not be counted
    // down to an end.
    EXPECT_EQ(greedy->getTotalParticles(), 10000u);
    EXPECT_FLOAT_EQ(greedy->getConfig().life, 1.0f);
    EXPECT_EQ(greedy->getTexture(), TextureCache::getInstance()->getPlaceholder());
    EXPECT_TRUE(LogRing::containsSince(mark, "no texture for"));
    // An ASSERT that fails earlier returns before this line and leaves the directory behind. The
    // next run copes, as create_directories() accepts an existing one and the streams overwrite
    // the files.
    fs::remove_all(dir);
}

TEST_F(ParticleSystemTest, StarBurstEmitsStopsAndRemovesItself)
{
    ParticleSystem* ps = ParticleSystem::create("Particle/starBlink.plist");
    ASSERT_NE(ps, nullptr);
    ps->setAutoRemoveOnFinish(true);
    scene->addChild(ps);

    run(0.3f);
    EXPECT_TRUE(ps->isActive());
    size_t early = ps->getParticleCount();
    EXPECT_GT(early, 3u);
    run(0.2f);
    EXPECT_GT(ps->getParticleCount(), early);

    run(0.15f); // past its 0.6 s
    EXPECT_FALSE(ps->isActive());
    // The total is now 0.65 s, so births have ended, but automatic removal waits for the particle
    // count to reach zero.
    EXPECT_EQ(ps->getParent(), scene) << "living particles finish first";
    EXPECT_GT(ps->getParticleCount(), 0u);

    run(1.3f); // the longest life is 1.2 s
    // The check goes through the scene and not through ps, because removal may have destroyed the
    // system.
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ParticleSystemTest, StopEndsBirthsAndResetStartsAfresh)
{
    ParticleSystem* ps = ParticleSystem::create("Particle/spray.plist");
    ASSERT_NE(ps, nullptr);
    scene->addChild(ps);
    run(0.2f);
    ASSERT_GT(ps->getParticleCount(), 0u);

    ps->stopSystem();
    EXPECT_FALSE(ps->isActive());
    size_t atStop = ps->getParticleCount();
    frame(kStep);
    // Stopping does not clear the living particles; they age out, so the count may only stay level
    // or fall.
    EXPECT_LE(ps->getParticleCount(), atStop);
    run(0.7f);
    EXPECT_EQ(ps->getParticleCount(), 0u);
    EXPECT_EQ(ps->getParent(), scene) << "not removed unless asked";

    // The system kept its place in the scene, so a reset is enough to make it emit again without
    // adding it a second time.
    ps->resetSystem();
    EXPECT_TRUE(ps->isActive());
    run(0.1f);
    EXPECT_GT(ps->getParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, GravityPullsParticlesAndEachSystemIsOneDrawCall)
{
    ParticleSystem::Config c = still();
    c.gravityY = -100; // 50 points in the first second
    ParticleSystem* ps = ParticleSystem::createWithConfig(c, test::solidTexture(8, 8, kWhite));
    ps->setPosition(Vec2(80, 100));
    scene->addChild(ps);
    run(1.0f);
    ASSERT_EQ(ps->getParticleCount(), 1u);
    // Half of 100 times one second squared is a fall of 50, from y = 100 to 50. The square is 6
    // points wide and covers roughly 47 to 53, so pixel 51 is inside even if sixty separate steps
    // land slightly off.
    EXPECT_TRUE(colorNear(pixelAt(80, 51), kWhite, 0));
    EXPECT_TRUE(colorNear(pixelAt(80, 100), kBlack, 0));

    ps->setTotalParticles(200);
    run(0.5f);
    // Half a second at 1000 births a second would give 500, so the new limit of 200 is what holds
    // the number down.
    ASSERT_GT(ps->getParticleCount(), 100u);
    frame(0.0f);
    EXPECT_EQ(Director::getInstance()->getDrawCalls(), 1u);
}

struct PositionCase {
    const char* name;
    ParticleSystem::PositionType type;
    float x; // of the particle once the emitter has moved 40 points right
};

TEST_F(ParticleSystemTest, PositionTypeDecidesWhetherParticlesFollowTheEmitter)
{
    const PositionCase cases[] = {
        {"free: stays where it was born", ParticleSystem::PositionType::Free, 40},
        {"grouped: moves with the emitter", ParticleSystem::PositionType::Grouped, 80},
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem* ps = ParticleSystem::createWithConfig(still(), test::solidTexture(8, 8, kWhite));
        ps->setPositionType(c.type);
        ps->setPosition(Vec2(40, 60));
        scene->addChild(ps);
        run(0.1f);
        ASSERT_EQ(ps->getParticleCount(), 1u);
        ps->setPosition(Vec2(80, 60));
        // Zero time redraws the scene at the emitter's new position without ageing the particle.
        frame(0.0f);
        EXPECT_TRUE(colorNear(pixelAt(c.x, 60), kWhite, 0));
        // 120 - x swaps 40 and 80, so this looks at the place where the other type would have
        // drawn the particle.
        EXPECT_TRUE(colorNear(pixelAt(120 - c.x, 60), kBlack, 0));
        // Without this the free particle at x = 40 would still be drawn in the grouped case and
        // spoil its check for black there.
        ps->removeFromParent();
    }
}

} // namespace
} // namespace engine
