// What the speaker gets: the mixer hands every channel's block here instead of summing it, and the
// music and the effects are added with their volumes, the effects held under the room the music leaves.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace engine {

class OutputMix {
public:
    // Highest level of the sum: about -1 dBFS, so no sample reaches full scale.
    static constexpr float kCeiling = 0.89f;

    // Made ready for a device of this rate and channel count, with `mixerChannels` channels of
    // which channel `musicChannel` plays the music. Call while no sound plays.
    void open(int sampleRate, int channels, int mixerChannels, int musicChannel);

    void setMusicVolume(float volume) { m_musicVolume = volume; }
    void setEffectsVolume(float volume) { m_effectsVolume = volume; }
    // Bytes of music blocks mixed since the last reset (the music's position).
    uint64_t musicBytes() const { return m_musicBytes.load(); }
    void resetMusicBytes() { m_musicBytes = 0; }

    // A mixer channel effect: takes the channel's (volume-free) 16-bit block into its bus and leaves
    // silence for the mixer to add. `self` is the OutputMix.
    static void takeChannel(int channel, void* stream, int length, void* self);
    // The mixer's post-mix hook: writes the buses' sum over the (silent) mixed block.
    static void writeOutput(void* self, uint8_t* stream, int length);

private:
    void take(int channel, const int16_t* samples, int count);
    void write(int16_t* out, int count);

    int m_channels = 2;
    int m_musicChannel = 0;
    float m_release = 0.001f; // per-sample step of the effects' gain back up
    float m_effectsGain = 1.0f;
    std::vector<float> m_music;
    std::vector<float> m_effects;
    // Where each mixer channel's next samples go in this block (a channel may come in pieces).
    std::vector<int> m_cursor;
    std::atomic<float> m_musicVolume{1.0f};
    std::atomic<float> m_effectsVolume{1.0f};
    std::atomic<uint64_t> m_musicBytes{0};
};

} // namespace engine
