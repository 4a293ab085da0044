// The device services the photo album needs from its host: where external storage is and the
// gallery refresh. The game owns this contract; each host fills it in and installs it at start.
#pragma once

#include <string>

class DeviceServices {
public:
    virtual ~DeviceServices() = default;

    // The external storage directory the album folder goes below, without a trailing
    // separator added; "" when the host has none.
    virtual std::string storagePath() = 0;
    // Makes the saved photo at path visible in the device's picture gallery; nothing comes back.
    virtual void refreshGallery(const std::string& path) = 0;
    // The capture's own copy in the writable folder, offered to hosts that keep pictures their
    // own way; the hosts so far keep nothing.
    virtual void offerCaptureCopy(const std::string& path) {}
};
