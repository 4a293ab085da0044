// The host's looping-sound player: four thin forwarders to static methods of the host class.
// It keeps no state; failures are logged under "libLoopSouund" and the call is skipped.
#pragma once

#include <string>

class LoopSound {
public:
    static LoopSound* getInstance();

    void preloadLoopSound(const std::string& path);
    void unloadLoopSound(const std::string& path);
    void playLoopSound(const std::string& path, bool loop);
    void stopLoopSound(const std::string& path);

private:
    LoopSound() = default;
};
