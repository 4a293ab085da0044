// Every notification name the game posts or observes, in one place. All are posted by name,
// without an object.
//
//   name                      posted by                               observed by
//   Notify_Pause              a dialog, 0.35 s after it came on stage  GameManager
//   Notify_Resume             a dialog, when a button is pressed      GameManager
//   PauseGame                 GameManager, on every Notify_Pause       every screen layer, the hopping backdrop
//   ResumeGame                GameManager, when no pause is left       every screen layer, the hopping backdrop
//   event_come_to_background  the platform, going to the background   render textures, the beehive board
//   event_come_to_foreground  the surface entry, surface recreated    render textures, the beehive board
#pragma once

#include "engine/core/PlatformEvents.h"

namespace NotificationNames {

inline constexpr const char* kNotifyPause = "Notify_Pause";
inline constexpr const char* kNotifyResume = "Notify_Resume";
inline constexpr const char* kPauseGame = "PauseGame";
inline constexpr const char* kResumeGame = "ResumeGame";
// The engine posts these two; the names are its own.
inline constexpr const char* kComeToBackground = engine::kEventComeToBackground;
inline constexpr const char* kComeToForeground = engine::kEventComeToForeground;

} // namespace NotificationNames
