// What a host's surface keeps from one frame to the next, which decides how much of a frame the
// renderer must draw again.
#pragma once

namespace engine {

enum class FrameReuse {
    None,  // nothing: every frame is drawn whole (offscreen surfaces, read back each frame)
    Shown, // the last frame stays shown until another is swapped in: a frame like it draws nothing
    Kept,  // and the buffer drawn next still holds it: a frame is drawn only where it differs
};

} // namespace engine
