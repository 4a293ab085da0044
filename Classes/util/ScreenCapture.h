// A photo of a screen: draws a screen layer (with everything on it) into an off-screen picture
// the size of the visible window, keeps a copy in the game's own folder and saves it to the album.
#pragma once

#include <string>

namespace engine {
class Node;
}

class ScreenCapture {
public:
    // Draws the screen lined up with the visible window, saves "<t>.jpg" in the writable
    // directory, hands that path to the host, and stores the picture with AlumnAdapter.
    // Hide what must not be in the photo before calling. Returns the album result; the path
    // tried in the album goes to photoPath when given.
    static bool saveScreenToAlumn(engine::Node* screen, std::string* photoPath = nullptr);
};
