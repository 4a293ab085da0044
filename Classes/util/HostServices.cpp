/*
 * Keeps one pointer for each kind of host service and hands it out on request. The two kinds treat
 * an absent host differently: device() falls back to a built-in object, so its result needs no
 * null check, while loopSoundPlayer() passes the nullptr on to its caller.
 */
#include "Classes/util/HostServices.h"

#include "Classes/util/DeviceServices.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace {

// The game without a host: storage is only what the engine was told, and no gallery exists.
class BuiltInDeviceServices : public DeviceServices {
public:
    std::string storagePath() override { return engine::FileUtils::getInstance()->getExternalStoragePath(); }
    void refreshGallery(const std::string& path) override
    {
        engine::log("HostServices::refreshGallery: no gallery without a host, %s stays where it is", path.c_str());
    }
};

BuiltInDeviceServices s_builtIn;
DeviceServices* s_device = nullptr;
LoopSoundPlayer* s_loopSoundPlayer = nullptr;

} // namespace

void HostServices::installDeviceServices(DeviceServices* services)
{
    s_device = services;
}

void HostServices::installLoopSoundPlayer(LoopSoundPlayer* player)
{
    s_loopSoundPlayer = player;
}

DeviceServices* HostServices::device()
{
    // Decided anew on each call, so a pointer kept by a caller does not follow a later install.
    return s_device != nullptr ? s_device : &s_builtIn;
}

LoopSoundPlayer* HostServices::loopSoundPlayer()
{
    return s_loopSoundPlayer;
}
