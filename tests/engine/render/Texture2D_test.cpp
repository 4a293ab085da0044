#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/EngineTestSupport.h"

namespace engine {
namespace {

using test::colorNear;

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};

class Texture2DTest : public test::GLTest {};

TEST_F(Texture2DTest, APictureUploadedMidFrameLeavesThePendingBatchItsOwnTexture)
{
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Texture2D* red = test::solidTexture(20, 20, kRed);
    Sprite* first = Sprite::createWithTexture(red);
    first->setPosition(Vec2(40, 60));
    scene->addChild(first);
    frame();  // red is on the GPU and bound last

    // Red again with another blend (a batch of its own, still pending), then a picture that
    // uploads, and so binds itself, while that batch waits.
    Sprite* second = Sprite::createWithTexture(red);
    second->setBlendFunc(BlendFunc{GL_ONE, GL_ONE});
    second->setPosition(Vec2(80, 60));
    scene->addChild(second);
    Texture2D* blue = test::solidTexture(20, 20, kBlue);
    Sprite* fresh = Sprite::createWithTexture(blue);
    fresh->setPosition(Vec2(120, 60));
    scene->addChild(fresh);
    frame();
    EXPECT_TRUE(colorNear(pixelAt(80, 60), kRed, 0));
    EXPECT_TRUE(colorNear(pixelAt(120, 60), kBlue, 0));
}

} // namespace
} // namespace engine
