/*
 * Sums the mixer's channels into two float buses, music and effects, and writes their limited sum
 * as the output block. For each block, takeChannel adds a channel's samples to its bus and
 * silences the original, then writeOutput mixes the buses and clears them for the next block. The
 * cursors, buses and effects gain carry no lock, while volumes and the music byte count are atomic
 * so other threads can use them.
 */
#include "engine/audio/OutputMix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

constexpr float kReleaseSeconds = 0.08f;
constexpr size_t kBlockSamples = 8192;

// Above the knee the sum bends smoothly towards the ceiling instead of being cut.
float softLimit(float value)
{
    // The knee is 0.8 * 0.89 = 0.712, leaving 0.178 to bend in. An input of 1.0 comes out near
    // 0.877, and no input passes 0.89, so the 16-bit conversion cannot overflow.
    constexpr float knee = 0.8f * OutputMix::kCeiling;
    const float magnitude = std::abs(value);
    if (magnitude <= knee) {
        return value;
    }
    const float room = OutputMix::kCeiling - knee;
    const float bent = knee + room * std::tanh((magnitude - knee) / room);
    return std::copysign(bent, value);
}

} // namespace

void OutputMix::open(int sampleRate, int channels, int mixerChannels, int musicChannel)
{
    // At least one channel, because write steps through the block by this number and would never
    // end with zero.
    m_channels = std::max(1, channels);
    m_musicChannel = musicChannel;
    // Each frame closes this fraction of the gap to the wanted gain, so about 63% of it is closed
    // after kReleaseSeconds.
    m_release = 1.0f - std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(std::max(1, sampleRate))));
    m_effectsGain = 1.0f;
    m_music.assign(kBlockSamples, 0.0f);
    m_effects.assign(kBlockSamples, 0.0f);
    m_cursor.assign(static_cast<size_t>(std::max(1, mixerChannels)), 0);
    m_musicBytes = 0;
}

void OutputMix::takeChannel(int channel, void* stream, int length, void* self)
{
    auto* mix = static_cast<OutputMix*>(self);
    const int count = length / static_cast<int>(sizeof(int16_t));
    mix->take(channel, static_cast<const int16_t*>(stream), count);
    if (channel == mix->m_musicChannel) {
        mix->m_musicBytes.fetch_add(static_cast<uint64_t>(length));
    }
    // Must follow take, which still reads the samples. Without the silence the mixer would add the
    // channel a second time.
    std::memset(stream, 0, static_cast<size_t>(length));
}

void OutputMix::writeOutput(void* self, uint8_t* stream, int length)
{
    static_cast<OutputMix*>(self)->write(reinterpret_cast<int16_t*>(stream),
                                         length / static_cast<int>(sizeof(int16_t)));
}

void OutputMix::take(int channel, const int16_t* samples, int count)
{
    if (channel < 0 || channel >= static_cast<int>(m_cursor.size())) {
        return;
    }
    // A second piece of the same channel continues where the first ended, while other channels
    // start at their own cursor and add onto the same samples.
    int& cursor = m_cursor[static_cast<size_t>(channel)];
    const bool music = channel == m_musicChannel;
    std::vector<float>& bus = music ? m_music : m_effects;
    if (static_cast<size_t>(cursor + count) > bus.size()) {
        bus.resize(static_cast<size_t>(cursor + count), 0.0f);
    }
    const float volume = (music ? m_musicVolume.load() : m_effectsVolume.load()) / 32768.0f;
    for (int i = 0; i < count; ++i) {
        bus[static_cast<size_t>(cursor + i)] += static_cast<float>(samples[i]) * volume;
    }
    cursor += count;
}

void OutputMix::write(int16_t* out, int count)
{
    if (static_cast<size_t>(count) > m_music.size()) {
        m_music.resize(static_cast<size_t>(count), 0.0f);
    }
    if (static_cast<size_t>(count) > m_effects.size()) {
        m_effects.resize(static_cast<size_t>(count), 0.0f);
    }
    // The music keeps its level; the effects get the room it leaves under the ceiling, at once
    // when they need less, and slowly back to full when they fit again.
    for (int frame = 0; frame + m_channels <= count; frame += m_channels) {
        float music = 0.0f;
        float effects = 0.0f;
        for (int c = 0; c < m_channels; ++c) {
            music = std::max(music, std::abs(m_music[static_cast<size_t>(frame + c)]));
            effects = std::max(effects, std::abs(m_effects[static_cast<size_t>(frame + c)]));
        }
        const float room = std::max(0.0f, kCeiling - music);
        const float wanted = effects > room ? room / effects : 1.0f;
        // With music at 0.5 and effects at 0.78 the room is 0.39, so the gain drops to 0.5 at
        // once. One gain serves all channels of a frame, which keeps the stereo balance.
        m_effectsGain = wanted < m_effectsGain ? wanted : m_effectsGain + (wanted - m_effectsGain) * m_release;
        for (int c = 0; c < m_channels; ++c) {
            const auto at = static_cast<size_t>(frame + c);
            const float sum = softLimit(m_music[at] + m_effects[at] * m_effectsGain);
            out[at] = static_cast<int16_t>(std::lround(sum * 32767.0f));
        }
    }
    std::fill(m_music.begin(), m_music.begin() + count, 0.0f);
    std::fill(m_effects.begin(), m_effects.begin() + count, 0.0f);
    std::fill(m_cursor.begin(), m_cursor.end(), 0);
}

} // namespace engine
