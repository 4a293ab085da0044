// The flower-picking game on its own: the flowers of each wish, picking, wrong flowers, the
// timing of the end and the meadow's own taps.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Classes/Component/ItemBase.h"
#include "Classes/Work/PickFlowerLayer.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/input/TouchDispatcher.h"
#include "support/KitTestSupport.h"

namespace {

// Starts with a target that the finishing test does not use, so a report that never came cannot
// look like the right one.
class DoneRecorder : public PickFlowerLayerDelegate {
public:
    void onPickFlowerGameDone(int honeyIndex, TargetFlowersType target) override
    {
        ++calls;
        lastIndex = honeyIndex;
        lastTarget = target;
    }
    int calls = 0;
    int lastIndex = 0;
    TargetFlowersType lastTarget = kTargetFlowersMeiguiZihua;
};

class Probe : public engine::TouchDelegate {
public:
    // Takes whatever touch reaches it, so seen counts the touches that the layer above let
    // through.
    bool touchBegan(engine::Touch*) override
    {
        ++seen;
        return true;
    }
    int seen = 0;
};

int kindOf(const engine::Node* flower)
{
    // The user data pointer carries the kind itself as an integer and must never be followed as an
    // address.
    return static_cast<int>(reinterpret_cast<intptr_t>(flower->getUserData()));
}

class PickFlowerTest : public engine::test::StageTest {
protected:
    // A game whose cloud wishes for the given target (the seed is searched for).
    PickFlowerLayer* makeGame(TargetFlowersType target)
    {
        // The wish is drawn at random during creation, so seeds 1 to 99 are tried until it fits.
        // Games that do not fit never reach the stage, and null comes back if no seed works, which
        // callers check.
        for (long seed = 1; seed < 100; ++seed) {
            srand48(seed);
            PickFlowerLayer* game = PickFlowerLayer::createWithHomeIndex(2);
            if (game->getTarget() == target) {
                game->setDelegate(&done);
                stage->addChild(game);
                return game;
            }
        }
        return nullptr;
    }

    static std::vector<ItemBase*> flowers(PickFlowerLayer* game)
    {
        // Returns a list of its own, so callers can tap flowers and change the game's children
        // while they walk through it.
        std::vector<ItemBase*> found;
        for (engine::Node* child : game->getChildren()) {
            if (auto* flower = dynamic_cast<ItemBase*>(child)) {
                found.push_back(flower);
            }
        }
        return found;
    }

    void tapAt(engine::Vec2 point)
    {
        // Each tap gets a new touch id, so it is not taken for a continuation of the one before.
        engine::Touch* touch = began(point, ++m_id);
        ended(touch);
    }

    // A flower's position is relative to its parent, while touches are given in world coordinates.
    void tap(const ItemBase* flower) { tapAt(flower->getParent()->convertToWorldSpace(flower->getPosition())); }

    DoneRecorder done;
    int m_id = 0;
};

struct WishCase {
    TargetFlowersType target;
    std::vector<int> kinds;
    // Four per kind, so a wish for two kinds needs 8. The four wishes add up to the 24 flowers in
    // the meadow.
    int needed;
};

TEST_F(PickFlowerTest, EachWishNeedsEveryFlowerOfItsKinds)
{
    const WishCase cases[] = {
        {kTargetFlowersMeiguiZihua, {kFlowerColorMeigui, kFlowerColorZihua}, 8},
        {kTargetFlowersLvhua, {kFlowerColorLvhua}, 4},
        {kTargetFlowersBaihe, {kFlowerColorBaihe}, 4},
        {kTargetFlowersTuhuangLanse, {kFlowerColorTuhuang, kFlowerColorLanse}, 8},
    };
    for (const WishCase& wish : cases) {
        PickFlowerLayer* game = makeGame(wish.target);
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->getHomeIndex(), 2);
        EXPECT_EQ(PickFlowerLayer::neededFlowers(wish.target), wish.needed);
        const std::vector<ItemBase*> all = flowers(game);
        ASSERT_EQ(all.size(), 24u);
        int accepted = 0;
        for (ItemBase* flower : all) {
            const int kind = kindOf(flower);
            const bool wanted = std::find(wish.kinds.begin(), wish.kinds.end(), kind) != wish.kinds.end();
            EXPECT_EQ(PickFlowerLayer::_checkIfRightColor(kind, wish.target), wanted) << kind;
            accepted += wanted ? 1 : 0;
        }
        // The flowers present must match the number needed exactly: with fewer the game could not
        // end, with more it would end before all were picked.
        EXPECT_EQ(accepted, wish.needed);
        game->removeFromParent();
    }
}

TEST_F(PickFlowerTest, PickingEveryWantedFlowerEndsTheGameAboutTwoSecondsAfterTheLastTap)
{
    engine::RefPtr<PickFlowerLayer> game(makeGame(kTargetFlowersLvhua)); // kept to look at after it goes
    ASSERT_NE(game, nullptr);
    advance(3.3f); // every flower has grown
    EXPECT_EQ(game->getBackground()->getOpacity(), 255) << "the meadow fades in once on stage";
    std::vector<ItemBase*> wanted;
    for (ItemBase* flower : flowers(game.get())) {
        if (kindOf(flower) == kFlowerColorLvhua) {
            wanted.push_back(flower);
        }
    }
    ASSERT_EQ(wanted.size(), 4u);
    const size_t mark = engine::LogRing::mark();
    // No time passes between the taps, so the four copies fly together and arrive in the same
    // step.
    for (ItemBase* flower : wanted) {
        tap(flower);
    }
    EXPECT_EQ(engine::LogRing::countSince(mark, "_onFlowerPicked = 103"), 4u);
    EXPECT_EQ(game->getDeliveredCount(), 0) << "counted only when the copy reaches the cloud";
    // After the taps, nothing is counted at 1.1 s and all four at 1.2 s; done is silent at 2.05 s
    // and told by 2.2 s.
    advance(1.1f);
    EXPECT_EQ(game->getDeliveredCount(), 0);
    advance(0.1f);
    EXPECT_EQ(game->getDeliveredCount(), 4);
    advance(0.85f);
    EXPECT_EQ(done.calls, 0);
    advance(0.15f);
    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(done.lastIndex, 2);
    EXPECT_EQ(done.lastTarget, kTargetFlowersLvhua);
    // The layer is still on stage when it reports, so the receiver can work over it before it
    // goes.
    EXPECT_EQ(game->getParent(), stage);
    advance(0.8f);
    EXPECT_EQ(game->getParent(), nullptr) << "the layer goes 0.75 s after telling";
    EXPECT_EQ(done.calls, 1);
}

TEST_F(PickFlowerTest, WrongFlowersNeverCount)
{
    PickFlowerLayer* game = makeGame(kTargetFlowersBaihe);
    ASSERT_NE(game, nullptr);
    advance(3.3f);
    int picked = 0;
    for (ItemBase* flower : flowers(game)) {
        if (kindOf(flower) != kFlowerColorBaihe) {
            tap(flower);
            ++picked;
        }
    }
    // All but the 4 wanted ones of 24.
    EXPECT_EQ(picked, 20);
    // Well beyond the 2.2 s in which a won game reports, so a late count would show.
    advance(4.0f);
    EXPECT_EQ(game->getDeliveredCount(), 0);
    EXPECT_EQ(done.calls, 0);
    EXPECT_EQ(flowers(game).size(), 4u) << "picked flowers are gone for good";
}

TEST_F(PickFlowerTest, AFlyingCopyHeadsForWhereTheCloudWasAtTheTap)
{
    PickFlowerLayer* game = makeGame(kTargetFlowersMeiguiZihua);
    ASSERT_NE(game, nullptr);
    advance(3.3f);
    const size_t before = game->getChildrenCount();
    ItemBase* flower = flowers(game).front();
    // A copy taken before the tap, since the cloud keeps drifting.
    const engine::Vec2 cloudAtTap = game->getCloud()->getPosition();
    tap(flower);
    // Only the flying copy is added at this moment; the tapped flower is still a child and goes
    // later.
    ASSERT_EQ(game->getChildrenCount(), before + 1);
    engine::Node* copy = nullptr;
    for (engine::Node* child : game->getChildren()) {
        // The copy has no name or tag to go by, so it is told apart by its layer, its running
        // action and a size equal to the flower's.
        if (child->getLocalZOrder() == 10 && child != game->getCloud() && child->getNumberOfRunningActions() > 0 &&
            child->getContentSize() == flower->getContentSize()) {
            copy = child;
        }
    }
    ASSERT_NE(copy, nullptr);
    advance(1.05f); // arrived, shrinking into the cloud
    EXPECT_NEAR(copy->getPositionX(), cloudAtTap.x, 0.5f);
    EXPECT_NEAR(copy->getPositionY(), cloudAtTap.y, 0.5f);
    // Without a clear drift the two checks above would also pass for a copy that follows the
    // cloud.
    EXPECT_GT(std::abs(game->getCloud()->getPositionX() - cloudAtTap.x), 10.0f) << "the cloud drifted on";
}

TEST_F(PickFlowerTest, ATapOnTheMeadowOnlyPlaysItsSoundAndGoesNoFurther)
{
    PickFlowerLayer* game = makeGame(kTargetFlowersLvhua);
    ASSERT_NE(game, nullptr);
    Probe below;
    // Placed behind the meadow, so it hears a touch only if the meadow lets it pass.
    engine::TouchDispatcher::getInstance()->addTargetedDelegate(&below, 120, true);
    // Short enough that the flowers have not grown yet.
    advance(0.01f);
    // Another test may have loaded the sound already; unloading it makes a loaded effect proof of
    // this tap.
    engine::AudioEngine::getInstance()->unloadEffect("Sounds/play.mp3");
    const size_t mark = engine::LogRing::mark();

    // At once no flower has grown: a tap on one is a tap on the meadow.
    const std::vector<ItemBase*> all = flowers(game);
    tap(all.front());
    tapAt(engine::Vec2(20.0f, 20.0f));
    EXPECT_EQ(below.seen, 0);
    EXPECT_FALSE(engine::LogRing::containsSince(mark, "_onFlowerPicked"));
    EXPECT_EQ(flowers(game).size(), 24u);
    // Without an audio device nothing can be loaded, so the check is left out there.
    if (engine::AudioEngine::getInstance()->isAudioAvailable()) {
        EXPECT_TRUE(engine::AudioEngine::getInstance()->isEffectLoaded("Sounds/play.mp3"));
    }
    // The probe lives on the stack, so the dispatcher must forget it before this function ends.
    engine::TouchDispatcher::getInstance()->removeDelegate(&below);
}

} // namespace
