// The engine's sound: one piece of looping background music and short effects named by id,
// with a volume for each. Files are decoded once into memory; SDL2_mixer plays the channels and
// OutputMix sums them, so music, loops and many effects at once never clip.
#pragma once

#include "engine/audio/OutputMix.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace engine {

class SoundClip;
struct PcmFormat;

class AudioEngine {
public:
    // Returned by playEffect when nothing could be started; no real effect has this id.
    static constexpr unsigned int kNoEffect = 0;

    static AudioEngine* getInstance();

    // Background music: at most one at a time, on a channel of its own.
    void preloadBackgroundMusic(const std::string& path);
    // Starts the file from the beginning (replacing any music playing), looping when asked.
    void playBackgroundMusic(const std::string& path, bool loop);
    // Stops the music; with releaseData the decoded file is dropped as well.
    void stopBackgroundMusic(bool releaseData);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // True while music is sounding: started, not finished, not stopped and not paused.
    bool isBackgroundMusicPlaying() const;
    // Seconds of the current music mixed since it was last started from the beginning.
    double getBackgroundMusicPosition() const;
    // The file of the music loaded or started last (empty when none, or after a stop with release).
    const std::string& getBackgroundMusicPath() const { return m_musicPath; }

    // Effects: each play returns a fresh id (kNoEffect on failure) for the calls below.
    unsigned int playEffect(const std::string& path, bool loop);
    void stopEffect(unsigned int effectId);
    void pauseEffect(unsigned int effectId);
    void resumeEffect(unsigned int effectId);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    // True while the effect sounds (not finished, stopped or paused).
    bool isEffectPlaying(unsigned int effectId) const;
    void preloadEffect(const std::string& path);
    // Stops every effect playing the file and drops its decoded data.
    void unloadEffect(const std::string& path);
    bool isEffectLoaded(const std::string& path) const;

    // Volumes from 0 (silent) to 1 (full); values outside are clamped.
    float getBackgroundMusicVolume() const { return m_musicVolume; }
    void setBackgroundMusicVolume(float volume);
    float getEffectsVolume() const { return m_effectsVolume; }
    void setEffectsVolume(float volume);

    // False when no audio device could be opened: every call then stays silent.
    bool isAudioAvailable();

    // Opening the device and decoding the music take longer than drawing the first picture, so
    // a host may hold them back until that picture is out: while held, music asked for (and its
    // pause, resume or stop) is remembered and nothing sounds; release opens the device and
    // starts it. Anything else that needs the device (an effect) releases the hold at once.
    void holdDevice();
    void releaseDevice();
    bool isDeviceHeld() const { return m_held; }
    // Stops everything, drops every decoded file and closes the device; the next call opens
    // it again (the application's exit, and tests that switch audio drivers).
    void end();

private:
    AudioEngine() = default;

    bool ensureDevice();
    // Reads and decodes a file; nullptr (logged once per file) when that fails.
    std::shared_ptr<SoundClip> decodeFile(const std::string& path);
    // The effect's decoded file from the cache, decoding it on first use.
    std::shared_ptr<SoundClip> loadEffect(const std::string& path);
    // The mixer channel that plays this id now, or -1.
    int channelOf(unsigned int effectId) const;
    // Starts the chunk on the channel with the output mix taking its blocks; false when refused.
    bool startChannel(int channel, Mix_Chunk* chunk, bool loop);

    // Music asked for while the device is held.
    struct HeldMusic {
        bool play = false; // false: only preloaded, or stopped
        bool loop = false;
        bool paused = false;
    };
    bool m_held = false;
    HeldMusic m_heldMusic;

    enum class DeviceState { Closed, Open, Unavailable };
    DeviceState m_device = DeviceState::Closed;
    int m_sampleRate = 0;
    int m_channels = 0;

    std::string m_musicPath;
    std::shared_ptr<SoundClip> m_music;
    bool m_musicPaused = false;
    // Sums the channels on the audio thread; counts the music's bytes since its last start.
    OutputMix m_mix;

    std::map<std::string, std::shared_ptr<SoundClip>> m_effects;
    // Files that failed to decode: logged once, never tried again until end().
    std::set<std::string> m_broken;
    // For each mixer channel the effect id started on it last.
    std::vector<unsigned int> m_channelEffect;
    unsigned int m_nextEffectId = 1;

    float m_musicVolume = 1.0f;
    float m_effectsVolume = 1.0f;
};

} // namespace engine
