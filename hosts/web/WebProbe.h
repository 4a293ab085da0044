// What the browser tests read of the running game, as JSON (web_probe): the screen, whether a
// transition runs, the reward board, the stored choices, where the rescue house's bees, tool and
// sore places are on the canvas, the last frame's drawing and the frames drawn. It only reads.
#pragma once

#include <string>

namespace hosts {

class WebProbe {
public:
    static std::string describe();
};

} // namespace hosts
