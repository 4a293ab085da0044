// mellivo: the game in a desktop window by default, or headless with --headless.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "Classes/Scene/GameApplication.h"
#include "Classes/Scene/KioskMode.h"
#include "Classes/util/AlumnAdapter.h"
#include "Classes/util/IdleHintSwitch.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "hosts/HostOptions.h"
#include "hosts/StopSignals.h"
#include "hosts/desktop/DesktopHost.h"
#include "hosts/headless/HeadlessHost.h"
#include "hosts/services/DesktopServices.h"

namespace {

namespace fs = std::filesystem;

// The pack the build made beside the executable, else the installed one of the program's own
// prefix (PREFIX/bin/mellivo reads PREFIX/share/mellivo), else ./assets.
std::string defaultAssetDirectory()
{
    std::error_code ec;
    fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path candidates[] = {
            executable.parent_path() / "assets",
            executable.parent_path().parent_path() / "share" / "mellivo",
        };
        for (const fs::path& folder : candidates) {
            if (fs::is_directory(folder, ec)) {
                return folder.lexically_normal().string();
            }
        }
    }
    return "assets";
}

// The mode is decided once the store can be read; a kiosk runs fullscreen.
void startKioskMode(hosts::HostOptions& options)
{
    std::optional<bool> keep;
    if (options.kiosk == hosts::HostOptions::Kiosk::On || options.kiosk == hosts::HostOptions::Kiosk::Off) {
        keep = options.kiosk == hosts::HostOptions::Kiosk::On;
    }
    bool on = KioskMode::start(options.kiosk == hosts::HostOptions::Kiosk::ThisRun, keep);
    if (on && !options.headless) {
        options.fullscreen = true;
    }
}

// Relative file names are read below the asset root, so folders given on the command line are
// made absolute against the working directory.
std::string absoluteFolder(const std::string& folder)
{
    std::error_code ec;
    fs::path absolute = fs::absolute(folder, ec);
    return ec ? folder : absolute.lexically_normal().string();
}

void setUpFiles(const hosts::HostOptions& options)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string assets = options.assets.empty() ? defaultAssetDirectory() : options.assets;
    std::error_code ec;
    if (!fs::is_directory(assets, ec)) {
        engine::log("mellivo: the asset folder %s does not exist; pictures will show as placeholders", assets.c_str());
    }
    engine::log("mellivo: the asset pack is %s", assets.c_str());
    files->setAssetRoot(assets);
    if (!options.dataDir.empty()) {
        files->setWritablePath(absoluteFolder(options.dataDir));
    }
    if (!options.storageDir.empty()) {
        files->setExternalStoragePath(absoluteFolder(options.storageDir));
    }
}

} // namespace

int main(int argc, char** argv)
{
    hosts::StopSignals::install();
    hosts::HostOptions options;
    std::string error;
    switch (hosts::HostOptions::parse(argc, argv, options, error)) {
    case hosts::HostOptions::Result::Help:
        std::fputs(hosts::HostOptions::usage(), stdout);
        return 0;
    case hosts::HostOptions::Result::Version:
        std::printf("mellivo %s\n", MELLIVO_VERSION);
        return 0;
    case hosts::HostOptions::Result::Error:
        std::fprintf(stderr, "mellivo: %s\n%s", error.c_str(), hosts::HostOptions::usage());
        return 2;
    case hosts::HostOptions::Result::Run:
        break;
    }
    setUpFiles(options);
    hosts::DesktopServices::install();
    AlumnAdapter::removeLeftOvers();
    startKioskMode(options);
    GameApplication::installAsHostApplication();
    IdleHintSwitch::setOffForThisRun(!options.hints);
    return options.headless ? hosts::HeadlessHost::run(options) : hosts::DesktopHost::run(options);
}
