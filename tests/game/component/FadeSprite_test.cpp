/*
 * Checks how a sprite fades step by step under repeated updateFade calls and when it reports that
 * it is done. Opacity moves from one end of 0 to 255 towards the other and is held there; reaching
 * the limit starts a 0.75 second wait, after which the delegate is called once. The sprite has to
 * stay on the stage during that wait, and simulated time has to be advanced for the report to
 * arrive.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Classes/Component/FadeSprite.h"
#include "support/KitTestSupport.h"

namespace {

constexpr const char* kMark = "Rescue/hongxuesi.png";

// Stores the senders, so a test sees both how many reports came and from which sprite.
struct DoneCounter : FadeSpriteDelegate {
    void onTargetFadeDone(FadeSprite* sprite) override { done.push_back(sprite); }
    std::vector<FadeSprite*> done;
};

class FadeSpriteTest : public engine::test::StageTest {
protected:
    FadeSprite* overlay(FadeSpriteType type, bool withDelegate = true)
    {
        FadeSprite* sprite = FadeSprite::create(kMark, type);
        if (withDelegate) {
            sprite->setDelegate(&counter);
        }
        stage->addChild(sprite);
        return sprite;
    }

    DoneCounter counter;
};

TEST_F(FadeSpriteTest, MissingPictureGivesNothing)
{
    EXPECT_EQ(FadeSprite::create("Rescue/none.png", kFadeSpriteTypeFadeOut), nullptr);
}

TEST_F(FadeSpriteTest, StepsMoveTowardsTheLimitAndStopThere)
{
    // Pairs of rows sit on either side of the limit. Fading out by 4, 63 calls leave 255 - 252 =
    // 3, and the 64th would pass 0 and is held there. Fading in mirrors this with 252 and 255.
    const struct {
        int type;
        unsigned int amount;
        int calls;
        int opacity;
    } cases[] = {
        {kFadeSpriteTypeFadeOut, 255, 1, 0},
        {kFadeSpriteTypeFadeOut, 2, 127, 1},
        {kFadeSpriteTypeFadeOut, 2, 128, 0},
        {kFadeSpriteTypeFadeOut, 4, 63, 3},
        {kFadeSpriteTypeFadeOut, 4, 64, 0},
        {kFadeSpriteTypeFadeOut, 1000, 1, 0},
        {kFadeSpriteTypeFadeIn, 4, 63, 252},
        {kFadeSpriteTypeFadeIn, 4, 64, 255},
        {7, 100, 2, 55}, // any other type fades out
    };
    for (const auto& c : cases) {
        FadeSprite* sprite = overlay(static_cast<FadeSpriteType>(c.type));
        EXPECT_EQ(sprite->getOpacity(), c.type == kFadeSpriteTypeFadeIn ? 0 : 255);
        for (int i = 0; i < c.calls; ++i) {
            sprite->updateFade(c.amount);
        }
        EXPECT_EQ(sprite->getOpacity(), c.opacity) << c.type << " " << c.amount << " x" << c.calls;
        sprite->removeFromParent();
    }
}

TEST_F(FadeSpriteTest, ReportsOnceThreeQuartersOfASecondAfterTheFirstArrival)
{
    FadeSprite* sprite = overlay(kFadeSpriteTypeFadeOut);
    sprite->updateFade(255);
    advance(0.5f);
    // Further work during the pause neither adds nor postpones a report.
    sprite->updateFade(2);
    sprite->updateFade(0);
    // Now 0.70 seconds after the arrival, just short of the report. Had the calls at 0.5 restarted
    // the wait, it would come at 1.25 instead of 0.75.
    advance(0.2f);
    EXPECT_TRUE(counter.done.empty());
    advance(0.05f);
    EXPECT_EQ(counter.done, (std::vector<FadeSprite*>{sprite}));
    advance(2.0f);
    EXPECT_EQ(counter.done.size(), 1u);
    // Once reported, work at the limit asks again, even a step of nothing.
    sprite->updateFade(0);
    advance(0.75f);
    EXPECT_EQ(counter.done.size(), 2u);
}

TEST_F(FadeSpriteTest, PartialFadeNeverReportsAndNoDelegateIsFine)
{
    FadeSprite* partial = overlay(kFadeSpriteTypeFadeOut);
    // Leaves an opacity of 1, one short of the limit, so no wait begins.
    partial->updateFade(254);
    FadeSprite* alone = overlay(kFadeSpriteTypeFadeOut, false);
    alone->updateFade(255);
    FadeSprite* in = overlay(kFadeSpriteTypeFadeIn);
    in->updateFade(255);
    advance(1.0f);
    EXPECT_EQ(alone->getOpacity(), 0);
    EXPECT_TRUE(alone->isVisible());
    EXPECT_EQ(counter.done, (std::vector<FadeSprite*>{in}));
}

TEST_F(FadeSpriteTest, LeavingTheStageDropsThePendingReport)
{
    FadeSprite* sprite = overlay(kFadeSpriteTypeFadeOut);
    sprite->updateFade(255);
    sprite->removeFromParent();
    // Outlasts the 0.75 second wait. Only the counter is looked at, since the sprite may be gone
    // once its parent lets go of it.
    advance(1.0f);
    EXPECT_TRUE(counter.done.empty());
}

} // namespace
