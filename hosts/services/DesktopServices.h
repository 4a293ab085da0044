// The device services of the desktop and headless hosts: the album goes below --storage-dir or
// the user's pictures folder, and there is no gallery to refresh. Installed by main at start.
#pragma once

#include "Classes/util/DeviceServices.h"

#include <string>

namespace hosts {

class DesktopServices : public DeviceServices {
public:
    // Installs the one instance as the game's device services (loops stay in the audio engine).
    static void install();

    // A directory set on the engine's file utilities wins; else the pictures folder, made on a
    // fresh account; "" without a home folder.
    std::string storagePath() override;
    // Only logs: a desktop has no gallery that needs telling.
    void refreshGallery(const std::string& path) override;
};

} // namespace hosts
