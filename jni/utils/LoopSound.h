// The Android host's looping-sound player: four thin forwarders to static methods of the host
// class. It keeps no state; failures are logged under "libLoopSouund" and the call is skipped.
#pragma once

#include "Classes/util/LoopSoundPlayer.h"

#include <string>

class LoopSound : public LoopSoundPlayer {
public:
    static LoopSound* getInstance();

    void preloadLoopSound(const std::string& path) override;
    void unloadLoopSound(const std::string& path) override;
    void playLoopSound(const std::string& path, bool loop) override;
    void stopLoopSound(const std::string& path) override;

private:
    LoopSound() = default;
};
