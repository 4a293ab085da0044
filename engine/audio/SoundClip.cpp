#include "engine/audio/SoundClip.h"

#include <SDL2/SDL_mixer.h>

namespace engine {

SoundClip::SoundClip(std::vector<int16_t> samples) : m_samples(std::move(samples))
{
    if (m_samples.empty()) {
        return;
    }
    auto bytes = static_cast<Uint32>(m_samples.size() * sizeof(int16_t));
    // A quick-loaded chunk does not own its memory; m_samples keeps it alive.
    m_chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(m_samples.data()), bytes);
}

SoundClip::~SoundClip()
{
    // Freeing a chunk first halts every channel that still plays it.
    if (m_chunk != nullptr) {
        Mix_FreeChunk(m_chunk);
    }
}

} // namespace engine
