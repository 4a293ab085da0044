// A bench and debug aid of the renderer: tallies, per texture, the pixels sampled with linear
// filtering and the scales it was drawn at, and logs once per texture a picture drawn at under
// half its texel size (a smaller picture or mip levels would serve it better).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

class Texture2D;

class SamplingReport {
public:
    struct Row {
        std::string name; // the picture's path, or its size for textures made from pixels
        int width = 0;
        int height = 0;
        double filteredPixels = 0.0;
        float smallestScale = 0.0f; // drawn pixels per texel, over every quad noted
        float largestScale = 0.0f;
        // Filtered while drawn one texel a pixel, upright: only a position between pixels kept it
        // off the exact path; and the largest such distance from whole pixels seen.
        double unscaledFilteredPixels = 0.0;
        float largestOffset = 0.0f;
    };

    // One quad of the texture: its area in pixels, its scale (pixels a texel along its more shrunk
    // side), whether it was filtered, and for an upright quad one texel a pixel its corner's
    // distance from whole pixels (negative otherwise).
    void note(const Texture2D& texture, double pixels, float scale, bool filtered, float offset);
    // What was tallied since the last call, most filtered pixels first; the tally starts again.
    std::vector<Row> take();

private:
    std::unordered_map<uint64_t, Row> m_rows;      // by texture serial
    std::unordered_set<std::string> m_loggedSmall; // names already logged as drawn small
};

} // namespace engine
