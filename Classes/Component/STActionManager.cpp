/*
 * Builds small action sequences out of scale and move steps. Some methods hand the action back for
 * the caller to run, while the others run it on the node themselves and do nothing for a null
 * node. The scale motions aim at absolute values, whereas the moves are relative and add up to
 * zero, so a move that runs to its end leaves the node where it began.
 */
#include "Classes/Component/STActionManager.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleSystem.h"

namespace {

struct JellyStep {
    float seconds;
    float scaleX;
    float scaleY;
};

// The steps squeeze height and width in turn, by 10, 8, 4, 2, 1 and 1 percent, so the wobble dies
// away. A node resting at scale 0.5 would be pulled up to about 1.
constexpr JellyStep kJellySteps[] = {
    {0.13f, 1.0f, 0.9f},  {0.11f, 0.92f, 1.0f}, {0.10f, 1.0f, 0.96f},
    {0.09f, 0.98f, 1.0f}, {0.08f, 1.0f, 0.99f}, {0.07f, 0.99f, 1.0f},
};

constexpr float kFloatDistance = 10.0f;
constexpr float kSinkDistance = 10.0f;
constexpr double kShakeDistance = 10.0;
constexpr double kShakeStepSeconds = 0.03;
constexpr unsigned int kShakeTimes = 2;

constexpr const char* kStarBurstFile = "Particle/starBlink.plist";
// The stars come out anywhere over the middle 80 % of the node.
constexpr float kStarSpread = 0.4f;

} // namespace

engine::ActionInterval* STActionManager::getJellyAction()
{
    std::vector<engine::FiniteTimeAction*> steps;
    for (const JellyStep& step : kJellySteps) {
        steps.push_back(engine::ScaleTo::create(step.seconds, step.scaleX, step.scaleY));
    }
    return engine::Sequence::create(steps);
}

engine::ActionInterval* STActionManager::getScaleUpAndDownAnimaiton()
{
    return engine::Sequence::create({engine::ScaleTo::create(0.35f, 1.2f), engine::ScaleTo::create(0.05f, 1.0f)});
}

engine::ActionInterval* STActionManager::getSinkAnimation(float delay)
{
    // Both moves use the same distance. Stopping the action between them leaves the node below its
    // place.
    return engine::Sequence::create({
        engine::DelayTime::create(delay),
        engine::MoveBy::create(0.1f, engine::Vec2(0, -kSinkDistance)),
        engine::MoveBy::create(0.15f, engine::Vec2(0, kSinkDistance)),
    });
}

void STActionManager::runFloatAnimation(engine::Node* node, float period)
{
    if (node == nullptr) {
        return;
    }
    engine::ActionInterval* upAndDown = engine::Sequence::create({
        engine::MoveBy::create(period, engine::Vec2(0, kFloatDistance)),
        engine::MoveBy::create(period, engine::Vec2(0, -kFloatDistance)),
    });
    // A full cycle takes twice the period: 1.5 gives 3 s. A second call on the same node adds
    // another float on top of the first.
    node->runAction(engine::RepeatForever::create(upAndDown));
}

void STActionManager::shakeNode(engine::Node* node, float strength)
{
    if (node == nullptr) {
        return;
    }
    double s = strength;
    // Strength multiplies distance and time alike, so the speed stays the same. At strength 2 the
    // node goes 20 points left in 0.06 s, 40 right in 0.12 s and 20 left in 0.06 s; two rounds
    // take 0.48 s.
    auto step = [s](double distance, double seconds) {
        return engine::MoveBy::create(static_cast<float>(seconds * s),
                                      engine::Vec2(static_cast<float>(distance * s), 0.0f));
    };
    engine::ActionInterval* once = engine::Sequence::create({
        step(-kShakeDistance, kShakeStepSeconds),
        step(2 * kShakeDistance, 2 * kShakeStepSeconds),
        step(-kShakeDistance, kShakeStepSeconds),
    });
    node->runAction(engine::Repeat::create(once, kShakeTimes));
}

void STActionManager::starInNode(engine::Node* node, int zOrder)
{
    if (node == nullptr) {
        return;
    }
    engine::ParticleSystem* stars = engine::ParticleSystem::create(kStarBurstFile);
    if (stars == nullptr) {
        return;
    }
    const engine::Size& size = node->getContentSize();
    // The spread counts to each side of the centre: on a node 200 wide the stars start at 100 plus
    // or minus 80, from 20 to 180.
    stars->setPosVar(engine::Vec2(size.width * kStarSpread, size.height * kStarSpread));
    stars->setPosition(size.width * 0.5f, size.height * 0.5f);
    stars->setAutoRemoveOnFinish(true);
    node->addChild(stars, zOrder);
}
