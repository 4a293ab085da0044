/*
 * Loads the bee's picture, collects its numbered jump frames and turns them into timed actions.
 * The frame action and the parabola are started by separate calls, so a hop that shows both needs
 * runJumpFrameAnimation() and jumpTo() with the same duration.
 */
#include "Classes/Fun/MainRole.h"

#include "engine/actions/Animate.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

MainRole* MainRole::create(const std::string& file)
{
    return engine::createAutoreleased<MainRole>(file);
}

bool MainRole::init(const std::string& file)
{
    if (!initWithFile(file)) {
        return false;
    }
    m_pJumpAnimation = engine::Animation::create();
    return true;
}

void MainRole::setUpJumpAnimation(const std::string& prefix)
{
    m_sFramePrefix = prefix;
    // Numbering must have no gaps: with 1, 2 and 4 on disk only two frames are taken. A second
    // call adds to the frames already held.
    for (int n = 1;; ++n) {
        const std::string name = prefix + std::to_string(n) + ".png";
        engine::log("addSpriteFrameWithFileName %s", name.c_str());
        if (!engine::FileUtils::getInstance()->isFileExist(name)) {
            return;
        }
        if (!m_pJumpAnimation->addSpriteFrameWithFile(name)) {
            return;
        }
    }
}

engine::ActionInterval* MainRole::getJumpAction(float duration)
{
    const size_t frames = m_pJumpAnimation->getFrameCount();
    if (frames == 0) {
        engine::log("MainRole::getJumpAction==>no jump frames for \"%s\"", m_sFramePrefix.c_str());
        return engine::DelayTime::create(duration);
    }
    // The frames share the duration equally: 5 frames in 0.75 s show for 0.15 s each.
    m_pJumpAnimation->setDelayPerUnit(duration / static_cast<float>(frames));
    return engine::Animate::create(m_pJumpAnimation.get());
}

void MainRole::runJumpFrameAnimation(float duration)
{
    engine::log("runJumpFrameAnimation");
    runAction(getJumpAction(duration));
}

void MainRole::jumpTo(float duration, const engine::Vec2& worldTarget, float height)
{
    // JumpTo works in the parent's space, hence the conversion.
    const engine::Vec2 target = getParent() != nullptr ? getParent()->convertToNodeSpace(worldTarget) : worldTarget;
    runAction(engine::JumpTo::create(duration, target, height, 1));
}
