/*
 * Opens SDL2_mixer with dlopen and looks up its functions by name, storing each address in one
 * shared table. The first get() does the work through load and entriesOf, and later calls return
 * the same answer, success or failure. Callers must test for nullptr before using the table.
 */
#include "engine/audio/MixerLibrary.h"

#include <dlfcn.h>

#include <vector>

#include "engine/base/Log.h"

namespace engine {
namespace {

// The soname of the headers we were built with, so the functions match their declarations.
constexpr const char* kLibraryName = "libSDL2_mixer-2.0.so.0";

struct Entry {
    const char* name;
    void** slot;
};

std::vector<Entry> entriesOf(MixerLibrary& m)
{
    // Erases each pointer's function type so that one loop can fill them all; the name beside it
    // must be the right one, as nothing checks the pair.
    auto slot = [](auto& pointer) { return reinterpret_cast<void**>(&pointer); };
    return {
        {"Mix_OpenAudio", slot(m.Mix_OpenAudio)},
        {"Mix_QuerySpec", slot(m.Mix_QuerySpec)},
        {"Mix_CloseAudio", slot(m.Mix_CloseAudio)},
        {"Mix_AllocateChannels", slot(m.Mix_AllocateChannels)},
        {"Mix_ReserveChannels", slot(m.Mix_ReserveChannels)},
        {"Mix_QuickLoad_RAW", slot(m.Mix_QuickLoad_RAW)},
        {"Mix_FreeChunk", slot(m.Mix_FreeChunk)},
        {"Mix_PlayChannel", slot(m.Mix_PlayChannel)},
        {"Mix_HaltChannel", slot(m.Mix_HaltChannel)},
        {"Mix_Pause", slot(m.Mix_Pause)},
        {"Mix_Resume", slot(m.Mix_Resume)},
        {"Mix_Playing", slot(m.Mix_Playing)},
        {"Mix_Paused", slot(m.Mix_Paused)},
        {"Mix_RegisterEffect", slot(m.Mix_RegisterEffect)},
        {"Mix_UnregisterAllEffects", slot(m.Mix_UnregisterAllEffects)},
        {"Mix_SetPostMix", slot(m.Mix_SetPostMix)},
    };
}

// The library stays loaded for the life of the process: the audio thread mixes from it.
bool load(MixerLibrary& functions)
{
    void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        log("AudioEngine: cannot load %s (%s); sound is off", kLibraryName, why != nullptr ? why : "?");
        return false;
    }
    for (const Entry& entry : entriesOf(functions)) {
        *entry.slot = dlsym(handle, entry.name);
        // A table with even one gap is never handed out, so callers need not test single
        // functions.
        if (*entry.slot == nullptr) {
            log("AudioEngine: %s has no %s; sound is off", kLibraryName, entry.name);
            return false;
        }
    }
    return true;
}

} // namespace

const MixerLibrary* MixerLibrary::get()
{
    static MixerLibrary functions;
    static const bool loaded = load(functions);
    return loaded ? &functions : nullptr;
}

} // namespace engine
