#include "hosts/desktop/WindowShape.h"

#include <algorithm>

namespace hosts {

WindowSize WindowShape::defaultSize(int usableWidth, int usableHeight, int borderWidth, int borderHeight)
{
    int width = std::max(usableWidth - std::max(borderWidth, 0), 0);
    int height = std::max(usableHeight - std::max(borderHeight, 0), 0);
    // 4:3 in whole steps of 4 x 3 pixels, so the shape is exact.
    int steps = std::min(width / 4, height / 3);
    WindowSize size{steps * 4, steps * 3};
    if (size.width < kMinWidth || size.height < kMinHeight) {
        return {kMinWidth, kMinHeight};
    }
    return size;
}

} // namespace hosts
