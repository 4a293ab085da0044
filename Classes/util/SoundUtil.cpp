/*
 * Plays music, one-shot effects and looping sounds through the audio engine, except that loops go
 * to the host's player when there is one. The id overloads look up a file and pass it to the file
 * versions. Music and loops asked for while sound is off are kept in m_sCurrentMusic and
 * m_loopTable, and changeMusic() starts them when sound returns. A loop's record lasts until
 * stopLoopSound() erases it, so pausing or muting does not lose it.
 */
#include "Classes/util/SoundUtil.h"

#include "Classes/util/HostServices.h"
#include "Classes/util/LoopSoundPlayer.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/core/UserDefault.h"

#include <vector>

namespace {

constexpr const char* kSoundKey = "sound";
constexpr int kNoEffectRecord = -1;

SoundUtil* s_instance = nullptr;

engine::AudioEngine* audio()
{
    return engine::AudioEngine::getInstance();
}

// Callers pass ids from the table; anything else is logged and ignored.
const char* fileOf(MusicDefine id, const char* operation)
{
    const char* file = musicDefineFile(id);
    if (file == nullptr) {
        engine::log("SoundUtil::%s==>no sound with id %d", operation, static_cast<int>(id));
    }
    return file;
}

} // namespace

SoundUtil* SoundUtil::getInstance()
{
    if (s_instance == nullptr) {
        s_instance = new SoundUtil();
    }
    return s_instance;
}

// Pointers taken from getInstance() earlier must not be used after this. With no instance the
// delete does nothing.
void SoundUtil::purgeInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

SoundUtil::SoundUtil()
{
    // With nothing stored yet, as on a first run, sound is on.
    m_bSoundOn = engine::UserDefault::getInstance()->getBoolForKey(kSoundKey, true);
    engine::log("isSoundOn = %d ", m_bSoundOn ? 1 : 0);
    _setVolumes(m_bSoundOn ? 1.0f : 0.0f);
}

LoopSoundPlayer* SoundUtil::_hostPlayer()
{
    return HostServices::loopSoundPlayer();
}

void SoundUtil::_setVolumes(float volume)
{
    audio()->setBackgroundMusicVolume(volume);
    audio()->setEffectsVolume(volume);
}

void SoundUtil::playBackgroundMusic(MusicDefine id)
{
    if (const char* file = fileOf(id, "playBackgroundMusic")) {
        playBackgroundMusic(std::string(file));
    }
}

void SoundUtil::playBackgroundMusic(const std::string& file)
{
    // Only the same file still playing is left alone; the current music starts again if it had
    // been stopped.
    if (m_bSoundOn && !(audio()->isBackgroundMusicPlaying() && file == m_sCurrentMusic)) {
        audio()->preloadBackgroundMusic(file);
        audio()->playBackgroundMusic(file, true);
    }
    // Recorded with sound off too, so that changeMusic() has something to start later.
    m_sCurrentMusic = file;
}

void SoundUtil::playBackgroundMusic()
{
    if (!m_bSoundOn || m_sCurrentMusic.empty()) {
        return;
    }
    audio()->preloadBackgroundMusic(m_sCurrentMusic);
    audio()->playBackgroundMusic(m_sCurrentMusic, true);
}

void SoundUtil::stopBackgroundMusic()
{
    audio()->stopBackgroundMusic(true);
}

void SoundUtil::playEffect(MusicDefine id)
{
    if (const char* file = fileOf(id, "playEffect")) {
        playSound(file);
    }
}

// One-shot effects leave no record: one asked for while sound is off is dropped, not played later.
void SoundUtil::playSound(const std::string& file)
{
    if (m_bSoundOn) {
        audio()->playEffect(file, false);
    }
}

void SoundUtil::playLoopEffect(MusicDefine id)
{
    if (const char* file = fileOf(id, "playLoopEffect")) {
        playLoopSound(file);
    }
}

void SoundUtil::playLoopSound(const std::string& file)
{
    if (!m_bSoundOn) {
        m_loopTable[file] = kNoEffectRecord;
        return;
    }
    if (LoopSoundPlayer* host = _hostPlayer()) {
        host->preloadLoopSound(file);
        host->playLoopSound(file, true);
        m_loopTable[file] = kNoEffectRecord;
        return;
    }
    _startLoopInEngine(file);
}

void SoundUtil::_startLoopInEngine(const std::string& file)
{
    auto found = m_loopTable.find(file);
    // The -1 record must not reach the engine: cast to a 32-bit unsigned int it would become
    // 4294967295.
    if (found != m_loopTable.end() && found->second > 0) {
        audio()->resumeEffect(static_cast<unsigned int>(found->second));
        // A loop that has been stopped behind our back (or never sounded) starts afresh.
        if (audio()->isEffectPlaying(static_cast<unsigned int>(found->second))) {
            return;
        }
    }
    unsigned int effectId = audio()->playEffect(file, true);
    // A start that fails still leaves a record of -1, so the next call tries the loop afresh.
    m_loopTable[file] = effectId != engine::AudioEngine::kNoEffect ? static_cast<int>(effectId) : kNoEffectRecord;
}

void SoundUtil::stopLoopEffect(MusicDefine id)
{
    if (const char* file = fileOf(id, "stopLoopEffect")) {
        stopLoopSound(file);
    }
}

// On the host the unload undoes the preload made when the loop started. Erasing the record on both
// paths keeps onResume() and _soundLoops() from bringing the loop back.
void SoundUtil::stopLoopSound(const std::string& file)
{
    if (LoopSoundPlayer* host = _hostPlayer()) {
        host->stopLoopSound(file);
        host->unloadLoopSound(file);
    } else {
        auto found = m_loopTable.find(file);
        if (found != m_loopTable.end() && found->second > 0) {
            audio()->stopEffect(static_cast<unsigned int>(found->second));
        }
    }
    m_loopTable.erase(file);
}

// Needs a record from playLoopSound(); a file without one is ignored. In the audio engine a record
// of -1 has no effect to resume, so nothing happens.
void SoundUtil::resumeLoopSound(const std::string& file)
{
    auto found = m_loopTable.find(file);
    if (!m_bSoundOn || found == m_loopTable.end()) {
        return;
    }
    if (LoopSoundPlayer* host = _hostPlayer()) {
        host->playLoopSound(file, true);
        return;
    }
    if (found->second > 0) {
        audio()->resumeEffect(static_cast<unsigned int>(found->second));
    }
}

void SoundUtil::onPause()
{
    // Without the host player the application pauses every audio-engine effect itself.
    _stopHostLoops();
}

// With sound off the loops stay silent here, and their records wait for changeMusic().
void SoundUtil::onResume()
{
    LoopSoundPlayer* host = _hostPlayer();
    if (host == nullptr || !m_bSoundOn) {
        return;
    }
    for (const auto& [file, effectId] : m_loopTable) {
        host->playLoopSound(file, true);
    }
}

// Switching off only mutes the audio engine's loops and keeps their ids, so switching on again
// finds them still playing and starts no second copy. The music is really stopped, and starts
// again from its beginning.
bool SoundUtil::changeMusic()
{
    m_bSoundOn = !m_bSoundOn;
    engine::UserDefault* defaults = engine::UserDefault::getInstance();
    defaults->setBoolForKey(kSoundKey, m_bSoundOn);
    defaults->flush();
    engine::log("changeMusic isSoundOn = %d", m_bSoundOn ? 1 : 0);
    if (m_bSoundOn) {
        playBackgroundMusic();
        _setVolumes(1.0f);
        _soundLoops();
    } else {
        stopBackgroundMusic();
        _setVolumes(0.0f);
        // The volumes reach only the audio engine: the host's loops are silenced as well.
        _stopHostLoops();
    }
    return m_bSoundOn;
}

// The host's loops stop; their records stay so that they can be played again.
void SoundUtil::_stopHostLoops()
{
    LoopSoundPlayer* host = _hostPlayer();
    if (host == nullptr) {
        return;
    }
    for (const auto& [file, effectId] : m_loopTable) {
        host->stopLoopSound(file);
    }
}

// Sound on: loops recorded while it was off start now, on the host or in the audio engine.
void SoundUtil::_soundLoops()
{
    if (LoopSoundPlayer* host = _hostPlayer()) {
        for (const auto& [file, effectId] : m_loopTable) {
            host->preloadLoopSound(file);
            host->playLoopSound(file, true);
        }
        return;
    }
    // The paths are copied first because _startLoopInEngine() writes to the table being walked.
    std::vector<std::string> files;
    for (const auto& [file, effectId] : m_loopTable) {
        files.push_back(file);
    }
    for (const std::string& file : files) {
        _startLoopInEngine(file);
    }
}
