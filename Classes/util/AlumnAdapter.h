// Stores a picture in the game's folder of the device's photo album ("/Mellivo" under external
// storage), named by the millisecond time, and asks the host to show it in the gallery.
#pragma once

#include <string>

namespace engine {
class Image;
}

class AlumnAdapter {
public:
    // Saves the image as JPEG (colour without transparency) to <storage>/Mellivo/<m>.jpg and then
    // asks for the gallery refresh of that path (also after a failure). True when the photo was
    // written; the caller tells the player. The path tried goes to photoPath when given.
    static bool saveToAlumn(engine::Image* image, std::string* photoPath = nullptr);
    // The same under a name from photoName(), so other copies of the photo can share it.
    static bool saveToAlumn(engine::Image* image, const std::string& name, std::string* photoPath);
    // "<milliseconds>.jpg" of now, or the next millisecond not taken yet in the album.
    static std::string photoName();

    // At launch: removes what an interrupted save left, the album's ".<photo>.part" and the game
    // folder's ".album-<photo>" scratch copies (and their ".part"), once over a minute old so a
    // save under way elsewhere is never cut. No other name is touched.
    static void removeLeftOvers();

    static constexpr const char* kAlbumFolder = "/Mellivo";
};
