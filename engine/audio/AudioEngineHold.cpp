// The part of the AudioEngine that every sound backend shares: the one instance, and the music
// held back at launch until the device may open, replayed as it was asked for.
#include "engine/audio/AudioEngine.h"

namespace engine {

AudioEngine* AudioEngine::getInstance()
{
    static AudioEngine* instance = new AudioEngine();
    return instance;
}

void AudioEngine::holdDevice()
{
    if (m_device == DeviceState::Closed) {
        m_held = true;
    }
}

void AudioEngine::releaseDevice()
{
    if (!m_held) {
        return;
    }
    m_held = false;
    const HeldMusic music = m_heldMusic;
    const std::string path = m_musicPath;
    m_heldMusic = HeldMusic();
    m_musicPath.clear();
    if (path.empty()) {
        return;
    }
    if (!music.play) {
        preloadBackgroundMusic(path);
        return;
    }
    playBackgroundMusic(path, music.loop);
    if (music.paused) {
        pauseBackgroundMusic();
    }
}

} // namespace engine
