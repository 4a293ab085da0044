/*
 * Tracks the latest constructed application and starts it through its launch hook; the target
 * platform is separate static state, usable before an application exists.
 */
#include "engine/core/Application.h"

namespace engine {

namespace {
Application* s_instance = nullptr;
Platform s_platform = Platform::Desktop;
} // namespace

Application::Application()
{
    s_instance = this;
}

Application::~Application()
{
    // Destroying an older application must not clear the pointer to a newer one.
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

Application* Application::getInstance()
{
    return s_instance;
}

bool Application::run()
{
    return applicationDidFinishLaunching();
}

Platform Application::getTargetPlatform()
{
    return s_platform;
}

void Application::setTargetPlatform(Platform platform)
{
    s_platform = platform;
}

} // namespace engine
