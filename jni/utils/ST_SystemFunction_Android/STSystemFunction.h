// The host's device services as the screens use them. Stateless: create one where needed.
// On Android it forwards to the host bridge; on a desktop the user's pictures folder stands in
// for external storage and there is no gallery to refresh.
#pragma once

#include <functional>
#include <string>

namespace engine {
class Ref;
}

class STSystemFunction {
public:
    // The external storage directory, without a trailing separator added. A directory set on
    // the engine's file utilities (the desktop's --storage-dir) wins; "" when there is none.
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
};
