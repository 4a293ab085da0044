#include "engine/render/SamplingReport.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

// Under this many pixels a texel, a bilinear lookup skips texels and the picture shimmers.
constexpr float kSmallScale = 0.5f;

std::string nameOf(const Texture2D& texture)
{
    if (!texture.getPath().empty()) {
        return texture.getPath();
    }
    return texture.isRenderTarget() ? "(render target)" : "(pixels)";
}

} // namespace

void SamplingReport::note(const Texture2D& texture, double pixels, float scale, bool filtered, float offset)
{
    auto [it, added] = m_rows.try_emplace(texture.getSerial());
    Row& row = it->second;
    if (added) {
        row.name = nameOf(texture);
        row.width = texture.getPixelsWide();
        row.height = texture.getPixelsHigh();
        row.smallestScale = scale;
        row.largestScale = scale;
    }
    row.smallestScale = std::min(row.smallestScale, scale);
    row.largestScale = std::max(row.largestScale, scale);
    if (filtered) {
        row.filteredPixels += pixels;
    }
    if (filtered && offset >= 0.0f) {
        row.unscaledFilteredPixels += pixels;
        row.largestOffset = std::max(row.largestOffset, offset);
    }
    if (scale >= kSmallScale || scale <= 0.0f || !m_loggedSmall.insert(row.name).second) {
        return;
    }
    log("Renderer: %s (%d x %d) drawn at %.2f of its size", row.name.c_str(), row.width, row.height,
        static_cast<double>(scale));
}

std::vector<SamplingReport::Row> SamplingReport::take()
{
    std::vector<Row> rows;
    rows.reserve(m_rows.size());
    for (auto& [serial, row] : m_rows) {
        rows.push_back(std::move(row));
    }
    m_rows.clear();
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.filteredPixels > b.filteredPixels; });
    return rows;
}

} // namespace engine
