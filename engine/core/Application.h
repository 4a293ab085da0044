// The application object a game derives from: the launch and the background/foreground hooks.
// The host creates it once and calls run(); getInstance() returns it from then on.
#pragma once

#include <functional>

namespace engine {

enum class Platform { Desktop, Android };

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The newest application object, or nullptr.
    static Application* getInstance();

    // Calls applicationDidFinishLaunching and returns its answer.
    bool run();
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    // The frame took a new size in pixels; the director already has it.
    virtual void applicationScreenSizeChanged(int width, int height) {}
    // The user asks to leave; proceed() lets it happen. By default at once.
    virtual void applicationWantsToLeave(std::function<void()> proceed) { proceed(); }

    // Android only after a host has said so; desktop otherwise.
    static Platform getTargetPlatform();
    static void setTargetPlatform(Platform platform);
};

} // namespace engine
