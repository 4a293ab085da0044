// The application the hosts show until the game's own application object is built in: it fits
// the 1024 x 768 design space to the surface and runs the demo scene.
#pragma once

#include "engine/core/Application.h"

namespace hosts {

class DemoApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

} // namespace hosts
