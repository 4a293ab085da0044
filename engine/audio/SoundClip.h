// One decoded sound held in memory: its PCM samples and the mixer chunk that plays them.
// The chunk points into the samples, so the two live and die together.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace engine {

class SoundClip {
public:
    // Takes the samples over and wraps them in a mixer chunk; nullptr-safe to destroy.
    explicit SoundClip(std::vector<int16_t> samples);
    ~SoundClip();
    SoundClip(const SoundClip&) = delete;
    SoundClip& operator=(const SoundClip&) = delete;

    // The chunk to hand to the mixer, or nullptr when it could not be made.
    Mix_Chunk* chunk() const { return m_chunk; }
    size_t sampleCount() const { return m_samples.size(); }

private:
    std::vector<int16_t> m_samples;
    Mix_Chunk* m_chunk = nullptr;
};

} // namespace engine
