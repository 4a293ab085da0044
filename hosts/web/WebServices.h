// The device services of the browser host: photos are kept in memory below /photos only until
// the page has handed them to the user (share sheet or download), which is the gallery here.
#pragma once

#include "Classes/util/DeviceServices.h"

#include <string>

namespace hosts {

class WebServices : public DeviceServices {
public:
    // Installs the one instance as the game's device services (loops stay in the audio engine).
    static void install();

    std::string storagePath() override;
    // The page offers the photo to the user and removes it from memory.
    void refreshGallery(const std::string& path) override;
};

} // namespace hosts
