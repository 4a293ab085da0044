// The browser's AudioEngine, in place of audio/AudioEngine.cpp: Web Audio decodes the files
// (decodeAudioData) and mixes them in engine/web/browser.js; the launch hold is shared (audio/AudioEngineHold.cpp).
#include "engine/audio/AudioEngine.h"

#include <emscripten.h>

#include <algorithm>

#include "engine/base/FileUtils.h"

namespace {

// EM_JS turns each body into a JavaScript function that C++ can call. Strings arrive as addresses
// in the program's memory, and UTF8ToString makes a JavaScript string of them during the call, so
// the temporary paths passed below need not live any longer.
EM_JS(int, jsAudioAvailable, (), { return Module.mellivoAudio.available() ? 1 : 0; });
EM_JS(void, jsLoad, (const char* path), { Module.mellivoAudio.load(UTF8ToString(path)); });
EM_JS(void, jsUnload, (const char* path), { Module.mellivoAudio.unload(UTF8ToString(path)); });
EM_JS(void, jsPlayMusic, (const char* path, int loop),
      { Module.mellivoAudio.playMusic(UTF8ToString(path), loop != 0); });
EM_JS(void, jsMusic, (int what), { Module.mellivoAudio.music(what); });
EM_JS(int, jsMusicPlaying, (), { return Module.mellivoAudio.musicPlaying() ? 1 : 0; });
EM_JS(double, jsMusicPosition, (), { return Module.mellivoAudio.musicPosition(); });
EM_JS(void, jsPlayEffect, (unsigned id, const char* path, int loop),
      { Module.mellivoAudio.playEffect(id, UTF8ToString(path), loop != 0); });
EM_JS(void, jsEffect, (unsigned id, int what), { Module.mellivoAudio.effect(id, what); });
EM_JS(int, jsEffectPlaying, (unsigned id), { return Module.mellivoAudio.effectPlaying(id) ? 1 : 0; });
EM_JS(void, jsVolumes, (double music, double effects), { Module.mellivoAudio.volumes(music, effects); });
EM_JS(void, jsEnd, (), { Module.mellivoAudio.end(); });

// What jsMusic and jsEffect do.
enum Command { kStop = 0, kPause = 1, kResume = 2 };
// jsEffect on this id acts on every effect.
constexpr unsigned kAllEffects = 0;

std::string fullPath(const std::string& path)
{
    return engine::FileUtils::getInstance()->fullPathForFilename(path);
}

float clampVolume(float volume)
{
    return std::clamp(volume, 0.0f, 1.0f);
}

} // namespace

namespace engine {

bool AudioEngine::ensureDevice()
{
    releaseDevice();
    // The browser is asked only in the Closed state. A refusal is kept as Unavailable, so later
    // calls do not ask again until end() sets the state back to Closed.
    if (m_device == DeviceState::Closed) {
        m_device = jsAudioAvailable() != 0 ? DeviceState::Open : DeviceState::Unavailable;
        if (m_device == DeviceState::Open) {
            // Volumes set before the device was open were only stored, so they are handed over
            // now.
            jsVolumes(m_musicVolume, m_effectsVolume);
        }
    }
    return m_device == DeviceState::Open;
}

bool AudioEngine::isAudioAvailable()
{
    // Asking has a side effect: it opens the device if that has not been tried yet.
    return ensureDevice();
}

void AudioEngine::end()
{
    if (m_device == DeviceState::Open) {
        jsEnd();
    }
    m_effects.clear();
    m_musicPath.clear();
    m_held = false;
    m_heldMusic = HeldMusic();
    // Closed rather than Unavailable, so that the next sound can open the device again.
    m_device = DeviceState::Closed;
}

void AudioEngine::preloadBackgroundMusic(const std::string& path)
{
    if (m_held) {
        // During the hold only the path is noted. Another path drops the remembered request to
        // play, while the same path keeps it.
        if (path != m_musicPath) {
            m_heldMusic = HeldMusic();
            m_musicPath = path;
        }
        return;
    }
    // Preloading the current path again returns here and so does not stop music that is already
    // playing.
    if (!ensureDevice() || path == m_musicPath) {
        return;
    }
    jsMusic(kStop);
    jsLoad(fullPath(path).c_str());
    m_musicPath = path;
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop)
{
    if (m_held) {
        m_musicPath = path;
        // Replaces the whole earlier request, so the last call made during the hold counts and a
        // pause set before it is forgotten.
        m_heldMusic = HeldMusic{true, loop, false};
        return;
    }
    if (!ensureDevice()) {
        return;
    }
    m_musicPath = path;
    jsPlayMusic(fullPath(path).c_str(), loop ? 1 : 0);
}

double AudioEngine::getBackgroundMusicPosition() const
{
    return m_device == DeviceState::Open ? jsMusicPosition() : 0.0;
}

void AudioEngine::stopBackgroundMusic(bool releaseData)
{
    // Done whatever the device state, so that music requested during the hold does not start after
    // a stop.
    m_heldMusic.play = false;
    if (m_device == DeviceState::Open) {
        jsMusic(kStop);
        // The unload needs the path, so it comes before the path is cleared. Clearing matters as
        // well: with the old path still set, preloadBackgroundMusic would take the music as
        // present and return early.
        if (releaseData && !m_musicPath.empty()) {
            jsUnload(fullPath(m_musicPath).c_str());
        }
    }
    if (releaseData) {
        m_musicPath.clear();
    }
}

void AudioEngine::pauseBackgroundMusic()
{
    if (m_held) {
        // A pause is remembered only if a play is waiting; with nothing to play the flag stays
        // false.
        m_heldMusic.paused = m_heldMusic.play;
        return;
    }
    if (m_device == DeviceState::Open) {
        jsMusic(kPause);
    }
}

void AudioEngine::resumeBackgroundMusic()
{
    if (m_held) {
        m_heldMusic.paused = false;
        return;
    }
    if (m_device == DeviceState::Open) {
        jsMusic(kResume);
    }
}

bool AudioEngine::isBackgroundMusicPlaying() const
{
    // The state is tested first, so this query neither opens the device nor calls the browser
    // while it is closed.
    return m_device == DeviceState::Open && jsMusicPlaying() != 0;
}

unsigned int AudioEngine::playEffect(const std::string& path, bool loop)
{
    if (!ensureDevice()) {
        return kNoEffect;
    }
    const unsigned int effectId = m_nextEffectId++;
    // When the count comes to kNoEffect it goes on from 1, because that value tells the caller
    // that nothing was played.
    if (m_nextEffectId == kNoEffect) {
        m_nextEffectId = 1;
    }
    // Only the key matters here: it lets isEffectLoaded and unloadEffect recognise a path that was
    // played without a preload. It is the path as the caller gave it, not the full one.
    m_effects[path] = nullptr;
    jsPlayEffect(effectId, fullPath(path).c_str(), loop ? 1 : 0);
    return effectId;
}

void AudioEngine::stopEffect(unsigned int effectId)
{
    // A caller may hand back the kNoEffect it got from playEffect. The test stops it here, since
    // an id equal to kAllEffects would act on every effect.
    if (m_device == DeviceState::Open && effectId != kNoEffect) {
        jsEffect(effectId, kStop);
    }
}

void AudioEngine::pauseEffect(unsigned int effectId)
{
    if (m_device == DeviceState::Open && effectId != kNoEffect) {
        jsEffect(effectId, kPause);
    }
}

void AudioEngine::resumeEffect(unsigned int effectId)
{
    if (m_device == DeviceState::Open && effectId != kNoEffect) {
        jsEffect(effectId, kResume);
    }
}

bool AudioEngine::isEffectPlaying(unsigned int effectId) const
{
    return m_device == DeviceState::Open && effectId != kNoEffect && jsEffectPlaying(effectId) != 0;
}

void AudioEngine::pauseAllEffects()
{
    if (m_device == DeviceState::Open) {
        jsEffect(kAllEffects, kPause);
    }
}

void AudioEngine::resumeAllEffects()
{
    if (m_device == DeviceState::Open) {
        jsEffect(kAllEffects, kResume);
    }
}

void AudioEngine::stopAllEffects()
{
    if (m_device == DeviceState::Open) {
        jsEffect(kAllEffects, kStop);
    }
}

void AudioEngine::preloadEffect(const std::string& path)
{
    if (ensureDevice()) {
        m_effects[path] = nullptr;
        jsLoad(fullPath(path).c_str());
    }
}

void AudioEngine::unloadEffect(const std::string& path)
{
    // erase returns 0 for a path that was not recorded, so an unknown or already unloaded effect
    // causes no browser call.
    if (m_effects.erase(path) != 0 && m_device == DeviceState::Open) {
        jsUnload(fullPath(path).c_str());
    }
}

bool AudioEngine::isEffectLoaded(const std::string& path) const
{
    // Answers from the recorded paths without asking the browser, so it says that the file was
    // requested, not that decoding is complete.
    return m_effects.count(path) != 0;
}

void AudioEngine::setBackgroundMusicVolume(float volume)
{
    m_musicVolume = clampVolume(volume);
    if (m_device == DeviceState::Open) {
        // jsVolumes takes both volumes together, so the unchanged one is sent along.
        jsVolumes(m_musicVolume, m_effectsVolume);
    }
}

void AudioEngine::setEffectsVolume(float volume)
{
    m_effectsVolume = clampVolume(volume);
    if (m_device == DeviceState::Open) {
        jsVolumes(m_musicVolume, m_effectsVolume);
    }
}

} // namespace engine
