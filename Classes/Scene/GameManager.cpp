/*
 * Counts pauses so that they can overlap: each pause notice is passed on as kPauseGame, but
 * kResumeGame goes out only when the count is back at zero. A resume that arrives at zero is
 * remembered and ends the next pause.
 */
#include "Classes/Scene/GameManager.h"

#include "Classes/Scene/NotificationNames.h"
#include "Classes/util/SoundUtil.h"
#include "engine/base/Log.h"
#include "engine/core/NotificationCenter.h"

GameManager::GameManager()
{
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    center->addObserver(this, NotificationNames::kNotifyPause, [this] { onPauseGameNotify(); });
    center->addObserver(this, NotificationNames::kNotifyResume, [this] { onResumeGameNotify(); });
}

void GameManager::onPauseGameNotify()
{
    ++m_iPauseCount;
    // Posted for each pause, also when the game is already paused, so observers must cope with
    // repeats.
    engine::NotificationCenter::getInstance()->post(NotificationNames::kPauseGame);
    engine::log("onPauseGameNotify ===>  %d", m_iPauseCount);
    SoundUtil::getInstance()->onPause();
    // Its dialog was already answered: the pause ends as soon as it began, so the game never
    // stays paused with no dialog left to resume it.
    if (m_iEarlyResumes > 0) {
        --m_iEarlyResumes;
        _resumeOnePause();
    }
}

void GameManager::onResumeGameNotify()
{
    if (m_iPauseCount == 0) {
        // For a dialog answered before its pause, this becomes 1; the pause then raises the count
        // to 1 and takes it straight back to 0.
        ++m_iEarlyResumes;
        engine::log("onResumeGameNotify  ===> %d (before its pause)", m_iPauseCount);
        return;
    }
    _resumeOnePause();
}

void GameManager::_resumeOnePause()
{
    --m_iPauseCount;
    engine::log("onResumeGameNotify  ===> %d", m_iPauseCount);
    // With two pauses counted, the first resume leaves 1 and nothing is posted.
    if (m_iPauseCount == 0) {
        engine::NotificationCenter::getInstance()->post(NotificationNames::kResumeGame);
        SoundUtil::getInstance()->onResume();
    }
}
