// The names the engine posts when the application goes to the background and when its drawing
// context has come back; render textures save and restore their pixels around them.
#pragma once

namespace engine {

inline constexpr const char* kEventComeToBackground = "event_come_to_background";
inline constexpr const char* kEventComeToForeground = "event_come_to_foreground";

} // namespace engine
