// The Android host's device services: each operation forwards to the system-functions bridge.
// Stateless: create one where needed; the library load installs one as the game's services.
#pragma once

#include "Classes/util/DeviceServices.h"

#include <functional>
#include <string>

namespace engine {
class Ref;
}

class STSystemFunction : public DeviceServices {
public:
    // The external storage directory, without a trailing separator added. A directory set on
    // the engine's file utilities (the launch activity's folders) wins; "" when there is none.
    std::string getSdCardPath();
    // Makes the file at path visible in the device's picture gallery; nothing comes back.
    void refreshDCIM(const std::string& path);
    // A host with a gallery of its own (the browser hands the photo to the user) installs it
    // here; it then gets every refreshDCIM. nullptr for none.
    using GalleryHandler = void (*)(const std::string& path);
    static void setGalleryHandler(GalleryHandler handler);

    // Not offered by this host: they do nothing (saveImage never calls its handler).
    void makeToast(const std::string& message);
    void goToPrivacy();
    void saveImage(const std::string& path, engine::Ref* target, const std::function<void(bool)>& handler);

    std::string storagePath() override { return getSdCardPath(); }
    void refreshGallery(const std::string& path) override { refreshDCIM(path); }
    void offerCaptureCopy(const std::string& path) override { saveImage(path, nullptr, {}); }
};
