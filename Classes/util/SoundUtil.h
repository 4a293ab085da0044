// The game's one sound manager: background music, effects and looping sounds, and the
// player's sound on/off choice, kept under "sound" in the user defaults across runs.
#pragma once

#include "Classes/util/MusicDefine.h"

#include <map>
#include <string>

class LoopSoundPlayer;

class SoundUtil {
public:
    // File path -> the audio engine's effect id, or -1 when the host plays it or sound was off.
    using LoopTable = std::map<std::string, int>;

    static SoundUtil* getInstance();
    // Drops the manager; the next getInstance() reads the stored choice again (tests, shutdown).
    static void purgeInstance();

    void playBackgroundMusic(MusicDefine id);
    // Plays the file as looping music when sound is on (the same music playing goes on);
    // either way it becomes the current music.
    void playBackgroundMusic(const std::string& file);
    // Plays the current music from the start when sound is on.
    void playBackgroundMusic();
    void stopBackgroundMusic();

    void playEffect(MusicDefine id);
    void playSound(const std::string& file);

    void playLoopEffect(MusicDefine id);
    void playLoopSound(const std::string& file);
    void stopLoopEffect(MusicDefine id);
    void stopLoopSound(const std::string& file);
    void resumeLoopSound(const std::string& file);

    // The game paused or went to the background, and back: the host's looping sounds follow.
    void onPause();
    void onResume();

    // Toggles sound on/off, stores the choice at once and returns the new value.
    bool changeMusic();
    bool isSoundOn() const { return m_bSoundOn; }

    const std::string& getCurrentMusic() const { return m_sCurrentMusic; }
    const LoopTable& getLoopTable() const { return m_loopTable; }

private:
    SoundUtil();

    // The host's own loop player when it installed one; else loops play in the audio engine.
    static LoopSoundPlayer* _hostPlayer();
    void _setVolumes(float volume);
    void _startLoopInEngine(const std::string& file);
    void _stopHostLoops();
    void _soundLoops();

    std::string m_sCurrentMusic;
    LoopTable m_loopTable;
    bool m_bSoundOn = true;
};
