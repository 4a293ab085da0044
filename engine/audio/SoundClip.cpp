#include "engine/audio/SoundClip.h"

#include "engine/audio/MixerLibrary.h"

namespace engine {

SoundClip::SoundClip(std::vector<int16_t> samples) : m_samples(std::move(samples))
{
    const MixerLibrary* mixer = MixerLibrary::get();
    if (m_samples.empty() || mixer == nullptr) {
        return;
    }
    auto bytes = static_cast<Uint32>(m_samples.size() * sizeof(int16_t));
    // A quick-loaded chunk does not own its memory; m_samples keeps it alive.
    m_chunk = mixer->Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(m_samples.data()), bytes);
}

SoundClip::~SoundClip()
{
    // Freeing a chunk first halts every channel that still plays it.
    if (m_chunk != nullptr) {
        MixerLibrary::get()->Mix_FreeChunk(m_chunk);
    }
}

} // namespace engine
