// The game's application object: the launch routine (screen fitting, the singletons, the splash,
// the music) and the reactions to going to the background and coming back.
#pragma once

#include "engine/core/Application.h"

class GameApplication : public engine::Application {
public:
    static constexpr float kDesignWidth = 1024.0f;
    static constexpr float kDesignHeight = 768.0f;

    // Makes the host's surface entry create and launch this game on its first call; later calls
    // (a recreated surface) reload the drawing state and post "event_come_to_foreground".
    static void installAsHostApplication();

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationScreenSizeChanged(int width, int height) override;
    // In kiosk mode only past the parental gate.
    void applicationWantsToLeave(std::function<void()> proceed) override;
};
