// A host's own player for looping sounds, which the sound manager uses in place of the audio
// engine when the host installs one. The game owns this contract; each host fills it in.
#pragma once

#include <string>

class LoopSoundPlayer {
public:
    virtual ~LoopSoundPlayer() = default;

    virtual void preloadLoopSound(const std::string& path) = 0;
    virtual void unloadLoopSound(const std::string& path) = 0;
    virtual void playLoopSound(const std::string& path, bool loop) = 0;
    virtual void stopLoopSound(const std::string& path) = 0;
};
