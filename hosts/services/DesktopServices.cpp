#include "hosts/services/DesktopServices.h"

#include "Classes/util/HostServices.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/UserDirectories.h"

namespace hosts {

void DesktopServices::install()
{
    static DesktopServices s_services;
    HostServices::installDeviceServices(&s_services);
    HostServices::installLoopSoundPlayer(nullptr);
}

std::string DesktopServices::storagePath()
{
    const std::string& chosen = engine::FileUtils::getInstance()->getExternalStoragePath();
    if (!chosen.empty()) {
        return chosen;
    }
    std::string pictures = engine::UserDirectories::picturesDirectory();
    if (pictures.empty()) {
        engine::log("DesktopServices::storagePath: no home folder, no pictures folder");
        return "";
    }
    if (!engine::FileUtils::getInstance()->createDirectories(pictures)) {
        engine::log("DesktopServices::storagePath: cannot create %s", pictures.c_str());
    }
    return pictures;
}

void DesktopServices::refreshGallery(const std::string& path)
{
    engine::log("DesktopServices::refreshGallery: no gallery on this host, %s stays where it is", path.c_str());
}

} // namespace hosts
