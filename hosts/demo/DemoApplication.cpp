#include "hosts/demo/DemoApplication.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "hosts/demo/DemoLayer.h"

namespace hosts {

bool DemoApplication::applicationDidFinishLaunching()
{
    engine::Director* director = engine::Director::getInstance();
    director->setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::NoBorder);
    director->runWithScene(DemoLayer::scene());
    return true;
}

void DemoApplication::applicationDidEnterBackground()
{
    engine::log("DemoApplication: background");
    engine::Director::getInstance()->pause();
    engine::Director::getInstance()->stopAnimation();
}

void DemoApplication::applicationWillEnterForeground()
{
    engine::log("DemoApplication: foreground");
    engine::Director::getInstance()->resume();
    engine::Director::getInstance()->startAnimation();
}

} // namespace hosts
