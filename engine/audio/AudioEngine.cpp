/*
 * Plays one music track and up to 32 effects at the same time through SDL_mixer, whose functions
 * are reached through MixerLibrary. Loading or playing a sound first goes through ensureDevice(),
 * which opens the device on demand; sound files are then decoded whole to the device's format and
 * played as chunks. Channel 0 belongs to the music, the others to effects, which callers address
 * by an id that channelOf() maps back to a channel. Volumes and the final sum are handled by
 * m_mix, which is hooked into the mixer. While m_held is set, requests to play, pause or resume
 * music are only noted in m_heldMusic.
 */
#include "engine/audio/AudioEngine.h"

#include "engine/audio/MixerLibrary.h"
#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundDecoder.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace engine {
namespace {

// The effect loops start at the channel after this one, which keeps them off the music.
constexpr int kMusicChannel = 0;
// The music channel plus the effects that may sound at once.
constexpr int kChannelCount = 33;
// These are requests; the values the device really uses are read back after opening.
constexpr int kDeviceRate = 44100;
constexpr int kDeviceChannels = 2;
// At 44100 frames per second, 1024 frames are about 23 ms of sound per block.
constexpr int kDeviceBufferFrames = 1024;

// Only called once ensureDevice has the mixer loaded.
const MixerLibrary& mixer()
{
    return *MixerLibrary::get();
}

float clampVolume(float volume)
{
    return std::clamp(volume, 0.0f, 1.0f);
}

} // namespace

// Returns true only with an open device. Each step that fails undoes the ones before it, so
// nothing stays half open.
bool AudioEngine::ensureDevice()
{
    releaseDevice();
    if (m_device != DeviceState::Closed) {
        return m_device == DeviceState::Open;
    }
    // Set before the first attempt, so that any early return below leaves this state. Later calls
    // then fail at once instead of trying and logging again, until the state is back at Closed, as
    // after end().
    m_device = DeviceState::Unavailable;
    if (MixerLibrary::get() == nullptr) {
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
        log("AudioEngine: no audio device (%s), sound is off", SDL_GetError());
        return false;
    }
    if (mixer().Mix_OpenAudio(kDeviceRate, AUDIO_S16SYS, kDeviceChannels, kDeviceBufferFrames) < 0) {
        log("AudioEngine: no audio device (%s), sound is off", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    // Mix_QuerySpec returns 0 on failure. Clips are decoded to 16-bit samples, so a device with
    // another sample format cannot be used.
    if (mixer().Mix_QuerySpec(&rate, &format, &channels) == 0 || format != AUDIO_S16SYS || channels <= 0) {
        log("AudioEngine: the audio device offers no 16-bit output, sound is off");
        mixer().Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    m_sampleRate = rate;
    m_channels = channels;
    mixer().Mix_AllocateChannels(kChannelCount);
    // Keeps channel 0 out of the mixer's own choice of a free channel.
    mixer().Mix_ReserveChannels(1);
    // One entry per channel, so a channel number can be used directly as the index.
    m_channelEffect.assign(kChannelCount, kNoEffect);
    // m_mix is set up, with the volumes chosen so far, before the hook is installed, because the
    // mixer may call the hook from its audio thread right away.
    m_mix.open(rate, channels, kChannelCount, kMusicChannel);
    m_mix.setMusicVolume(m_musicVolume);
    m_mix.setEffectsVolume(m_effectsVolume);
    // The channels reach the mixer silenced (OutputMix takes their blocks); the hook writes the sum.
    mixer().Mix_SetPostMix(OutputMix::writeOutput, &m_mix);
    m_device = DeviceState::Open;
    return true;
}

bool AudioEngine::isAudioAvailable()
{
    return ensureDevice();
}

// Shuts sound down and returns to Closed, so that the next request may open the device again. The
// volumes and m_nextEffectId are kept, so ids handed out earlier do not match new effects.
void AudioEngine::end()
{
    if (m_device == DeviceState::Open) {
        // The order counts: stop all channels, take away the hook that uses m_mix, free the clips
        // while the mixer is still open, and only then close it.
        mixer().Mix_HaltChannel(-1);
        mixer().Mix_SetPostMix(nullptr, nullptr);
        m_music.reset();
        m_effects.clear();
        mixer().Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    m_music.reset();
    m_effects.clear();
    m_broken.clear();
    m_channelEffect.clear();
    m_musicPath.clear();
    m_held = false;
    m_heldMusic = HeldMusic();
    m_device = DeviceState::Closed;
}

// Reads and decodes a whole file to the device's rate and channel count, so the device must be
// open. A path that fails at any step goes into m_broken and yields null at once, without a second
// log line, until end() clears the set.
std::shared_ptr<SoundClip> AudioEngine::decodeFile(const std::string& path)
{
    if (m_broken.count(path) != 0) {
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    if (!FileUtils::getInstance()->readFile(path, bytes)) {
        log("AudioEngine: cannot read sound file %s", path.c_str());
        m_broken.insert(path);
        return nullptr;
    }
    std::vector<int16_t> samples;
    std::string error;
    PcmFormat format{m_sampleRate, m_channels};
    if (!SoundDecoder::decode(bytes, format, samples, error)) {
        log("AudioEngine: cannot decode %s: %s", path.c_str(), error.c_str());
        m_broken.insert(path);
        return nullptr;
    }
    auto clip = std::make_shared<SoundClip>(std::move(samples));
    if (clip->chunk() == nullptr) {
        log("AudioEngine: the mixer refused %s: %s", path.c_str(), Mix_GetError());
        m_broken.insert(path);
        return nullptr;
    }
    return clip;
}

// Decodes a path once and shares the clip between all plays of it. Failures are not stored here,
// as decodeFile() remembers them.
std::shared_ptr<SoundClip> AudioEngine::loadEffect(const std::string& path)
{
    auto found = m_effects.find(path);
    if (found != m_effects.end()) {
        return found->second;
    }
    auto clip = decodeFile(path);
    if (clip) {
        m_effects[path] = clip;
    }
    return clip;
}

void AudioEngine::preloadBackgroundMusic(const std::string& path)
{
    if (m_held) {
        // A different path cancels the noted request, which was meant for the old one; the same
        // path leaves it as it is.
        if (path != m_musicPath) {
            m_heldMusic = HeldMusic();
            m_musicPath = path;
        }
        return;
    }
    // A track that is already loaded is left alone, even while it plays.
    if (!ensureDevice() || (m_music && path == m_musicPath)) {
        return;
    }
    // Halts the channel first, because the next lines may free the clip it is playing.
    mixer().Mix_HaltChannel(kMusicChannel);
    m_musicPaused = false;
    m_music = decodeFile(path);
    // An empty path goes with an empty m_music, so a failed load is not taken for a loaded track.
    m_musicPath = m_music ? path : std::string();
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop)
{
    if (m_held) {
        m_musicPath = path;
        m_heldMusic = HeldMusic{true, loop, false};
        return;
    }
    preloadBackgroundMusic(path);
    // Covers a missing device and a file that could not be loaded; both have been dealt with by
    // the preload.
    if (!m_music || path != m_musicPath) {
        return;
    }
    // The preload leaves a loaded track running, so it is halted here to start again from the
    // beginning. The byte count is reset while the channel is silent, so no old block is counted
    // for the new start.
    mixer().Mix_HaltChannel(kMusicChannel);
    m_mix.resetMusicBytes();
    if (!startChannel(kMusicChannel, m_music->chunk(), loop)) {
        log("AudioEngine: cannot start music %s: %s", path.c_str(), Mix_GetError());
        return;
    }
    m_musicPaused = false;
}

bool AudioEngine::startChannel(int channel, Mix_Chunk* chunk, bool loop)
{
    // A channel drops its effects when it stops, so the output mix is hooked on at every start,
    // before the channel plays, so that no block of it reaches the mixer's own sum.
    mixer().Mix_UnregisterAllEffects(channel);
    // Returns 0 on failure. Such a channel is not started, since its sound would bypass m_mix.
    if (mixer().Mix_RegisterEffect(channel, OutputMix::takeChannel, nullptr, &m_mix) == 0) {
        return false;
    }
    // The mixer counts repeats: -1 loops without end, 0 plays once.
    return mixer().Mix_PlayChannel(channel, chunk, loop ? -1 : 0) >= 0;
}

// Converts the bytes counted by m_mix into seconds. At 44100 Hz in stereo a second takes 44100 * 2
// * 2 = 176400 bytes, so 352800 bytes are 2.0 seconds. Without an open device the result is 0.
double AudioEngine::getBackgroundMusicPosition() const
{
    if (m_device != DeviceState::Open || m_sampleRate <= 0 || m_channels <= 0) {
        return 0.0;
    }
    double bytesPerSecond = static_cast<double>(m_sampleRate) * m_channels * sizeof(int16_t);
    return static_cast<double>(m_mix.musicBytes()) / bytesPerSecond;
}

void AudioEngine::stopBackgroundMusic(bool releaseData)
{
    // Withdraws a noted request as well, so stopping also works while music is held.
    m_heldMusic.play = false;
    if (m_device == DeviceState::Open) {
        mixer().Mix_HaltChannel(kMusicChannel);
    }
    m_musicPaused = false;
    // Without releaseData the clip and its path stay, and playing the same track again needs no
    // decoding.
    if (releaseData) {
        m_music.reset();
        m_musicPath.clear();
    }
}

void AudioEngine::pauseBackgroundMusic()
{
    if (m_held) {
        // A pause is noted only if there is a request to play.
        m_heldMusic.paused = m_heldMusic.play;
        return;
    }
    if (m_device == DeviceState::Open && mixer().Mix_Playing(kMusicChannel)) {
        mixer().Mix_Pause(kMusicChannel);
        m_musicPaused = true;
    }
}

void AudioEngine::resumeBackgroundMusic()
{
    if (m_held) {
        m_heldMusic.paused = false;
        return;
    }
    if (m_device == DeviceState::Open && m_musicPaused) {
        mixer().Mix_Resume(kMusicChannel);
        m_musicPaused = false;
    }
}

// Mix_Playing also counts a paused channel, hence the second test.
bool AudioEngine::isBackgroundMusicPlaying() const
{
    return m_device == DeviceState::Open && mixer().Mix_Playing(kMusicChannel) != 0 &&
           mixer().Mix_Paused(kMusicChannel) == 0;
}

// Returns an id for the other effect calls, or kNoEffect if there is no device, no usable file or
// no channel to play on.
unsigned int AudioEngine::playEffect(const std::string& path, bool loop)
{
    if (!ensureDevice()) {
        return kNoEffect;
    }
    auto clip = loadEffect(path);
    if (!clip) {
        return kNoEffect;
    }
    int channel = kMusicChannel + 1;
    // Takes the first idle channel. Paused effects keep theirs, and when all 32 are in use the new
    // effect is dropped rather than cutting off an old one.
    while (channel < kChannelCount && mixer().Mix_Playing(channel) != 0) {
        ++channel;
    }
    if (channel >= kChannelCount || !startChannel(channel, clip->chunk(), loop)) {
        log("AudioEngine: no free channel for %s", path.c_str());
        return kNoEffect;
    }
    unsigned int effectId = m_nextEffectId++;
    // After the counter wraps round, kNoEffect is skipped so that it is not handed out as a real
    // id.
    if (m_nextEffectId == kNoEffect) {
        m_nextEffectId = 1;
    }
    // Replaces the id of the effect that used this channel before, which from now on is no longer
    // found.
    m_channelEffect[static_cast<size_t>(channel)] = effectId;
    return effectId;
}

// Gives the channel of an effect that is still playing or paused, otherwise -1, so calls with an
// old id do nothing.
int AudioEngine::channelOf(unsigned int effectId) const
{
    if (m_device != DeviceState::Open || effectId == kNoEffect) {
        return -1;
    }
    for (int channel = kMusicChannel + 1; channel < static_cast<int>(m_channelEffect.size()); ++channel) {
        if (m_channelEffect[static_cast<size_t>(channel)] == effectId) {
            // Ids stay in the table after a sound ends, so the channel itself has to confirm that
            // it is still in use.
            return mixer().Mix_Playing(channel) != 0 ? channel : -1;
        }
    }
    return -1;
}

void AudioEngine::stopEffect(unsigned int effectId)
{
    int channel = channelOf(effectId);
    if (channel >= 0) {
        mixer().Mix_HaltChannel(channel);
    }
}

void AudioEngine::pauseEffect(unsigned int effectId)
{
    int channel = channelOf(effectId);
    if (channel >= 0) {
        mixer().Mix_Pause(channel);
    }
}

void AudioEngine::resumeEffect(unsigned int effectId)
{
    int channel = channelOf(effectId);
    if (channel >= 0) {
        mixer().Mix_Resume(channel);
    }
}

bool AudioEngine::isEffectPlaying(unsigned int effectId) const
{
    int channel = channelOf(effectId);
    return channel >= 0 && mixer().Mix_Paused(channel) == 0;
}

void AudioEngine::pauseAllEffects()
{
    if (m_device != DeviceState::Open) {
        return;
    }
    for (int channel = kMusicChannel + 1; channel < kChannelCount; ++channel) {
        if (mixer().Mix_Playing(channel) != 0) {
            mixer().Mix_Pause(channel);
        }
    }
}

// Also resumes effects that were paused one by one with pauseEffect(); no note is kept of who
// paused them.
void AudioEngine::resumeAllEffects()
{
    if (m_device != DeviceState::Open) {
        return;
    }
    for (int channel = kMusicChannel + 1; channel < kChannelCount; ++channel) {
        mixer().Mix_Resume(channel);
    }
}

void AudioEngine::stopAllEffects()
{
    if (m_device != DeviceState::Open) {
        return;
    }
    for (int channel = kMusicChannel + 1; channel < kChannelCount; ++channel) {
        mixer().Mix_HaltChannel(channel);
    }
}

void AudioEngine::preloadEffect(const std::string& path)
{
    // The device comes first because decoding needs its rate and channel count.
    if (ensureDevice()) {
        loadEffect(path);
    }
}

void AudioEngine::unloadEffect(const std::string& path)
{
    // Dropping the clip frees its chunk, which halts the channels that play it.
    m_effects.erase(path);
}

bool AudioEngine::isEffectLoaded(const std::string& path) const
{
    return m_effects.count(path) != 0;
}

// Clamps to 0..1, so 1.5 becomes 1.0. The value is kept in the member as well, because
// ensureDevice() passes it to m_mix again when the device opens; the volume can thus be set
// beforehand.
void AudioEngine::setBackgroundMusicVolume(float volume)
{
    m_musicVolume = clampVolume(volume);
    m_mix.setMusicVolume(m_musicVolume);
}

void AudioEngine::setEffectsVolume(float volume)
{
    m_effectsVolume = clampVolume(volume);
    m_mix.setEffectsVolume(m_effectsVolume);
}

} // namespace engine
