// The pause hub: turns the dialogs' pause and resume notifications into the game-wide
// "PauseGame" / "ResumeGame", and carries the flag that allows one dialog at a time.
#pragma once

#include "Classes/util/SingleTon.h"

class GameManager : public SingleTon<GameManager> {
public:
    void setDialogShowing(bool showing) { m_bDialogShowing = showing; }
    bool getDialogIsShowing() const { return m_bDialogShowing; }

    // Dialogs open and not yet answered; 0 while the game runs.
    int getPauseCount() const { return m_iPauseCount; }

private:
    friend class SingleTon<GameManager>;
    GameManager();

    void onPauseGameNotify();
    void onResumeGameNotify();
    void _resumeOnePause();

    int m_iPauseCount = 0;
    // Resumes that came before their pause (a dialog answered within its first 0.35 s).
    int m_iEarlyResumes = 0;
    bool m_bDialogShowing = false;
};
