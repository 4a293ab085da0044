// SDL2_mixer's functions, opened when sound first needs the device instead of at program start:
// linked directly, the mixer brings its music players (MIDI synthesis, trackers, codecs) and
// their libraries into every launch before the first picture.
#pragma once

#include <SDL2/SDL_mixer.h>

namespace engine {

struct MixerLibrary {
    // The loaded functions, or nullptr when the library or a function is missing (logged once;
    // later calls do not try again).
    static const MixerLibrary* get();

    decltype(&::Mix_OpenAudio) Mix_OpenAudio = nullptr;
    decltype(&::Mix_QuerySpec) Mix_QuerySpec = nullptr;
    decltype(&::Mix_CloseAudio) Mix_CloseAudio = nullptr;
    decltype(&::Mix_AllocateChannels) Mix_AllocateChannels = nullptr;
    decltype(&::Mix_ReserveChannels) Mix_ReserveChannels = nullptr;
    decltype(&::Mix_QuickLoad_RAW) Mix_QuickLoad_RAW = nullptr;
    decltype(&::Mix_FreeChunk) Mix_FreeChunk = nullptr;
    decltype(&::Mix_PlayChannel) Mix_PlayChannel = nullptr;
    decltype(&::Mix_HaltChannel) Mix_HaltChannel = nullptr;
    decltype(&::Mix_Pause) Mix_Pause = nullptr;
    decltype(&::Mix_Resume) Mix_Resume = nullptr;
    decltype(&::Mix_Playing) Mix_Playing = nullptr;
    decltype(&::Mix_Paused) Mix_Paused = nullptr;
    decltype(&::Mix_RegisterEffect) Mix_RegisterEffect = nullptr;
    decltype(&::Mix_UnregisterAllEffects) Mix_UnregisterAllEffects = nullptr;
    decltype(&::Mix_SetPostMix) Mix_SetPostMix = nullptr;
};

} // namespace engine
