// The picture sizes of the art direction (assets/art-direction.md): "UI/home_play.png ... 220 x 220" and the like.
// Only placeholders use it, so that a picture not drawn yet already has about the size the game expects.
#pragma once

#include <map>
#include <string>

namespace assetbuild {

struct PictureSize {
    int width = 128;
    int height = 128;
};

class SizeGuide {
public:
    // Reads the guide's text; unknown lines are ignored.
    void parse(const std::string& text);
    // The size noted for a pack path, or the fallback 128 x 128.
    PictureSize sizeOf(const std::string& path) const;
    size_t count() const { return sizes_.size(); }

private:
    std::map<std::string, PictureSize> sizes_;
};

} // namespace assetbuild
