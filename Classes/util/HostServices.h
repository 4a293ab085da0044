// Where the game finds its host's services. Each host installs its own at start; until one is
// installed (the game run alone, as in tests) loops play in the audio engine and the album goes
// below the external storage folder given to the engine's file utilities, with no gallery.
#pragma once

class DeviceServices;
class LoopSoundPlayer;

class HostServices {
public:
    // Non-owning: the host keeps its services alive while the game runs. nullptr puts the
    // built-in ones back.
    static void installDeviceServices(DeviceServices* services);
    static void installLoopSoundPlayer(LoopSoundPlayer* player);

    // Never nullptr.
    static DeviceServices* device();
    // nullptr when the host has no player of its own: loops play in the audio engine.
    static LoopSoundPlayer* loopSoundPlayer();
};
