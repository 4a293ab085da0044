// Reads back what the last frame drew into the bound framebuffer: the average colour of two
// columns or two rows of pixels, for bars that should look like the picture beside them.
#pragma once

#include "engine/base/Color.h"

namespace engine {

class FramePixels {
public:
    FramePixels() = delete;

    // Columns x = left and x = right, rows bottom to top (GL pixels, y up), averaged.
    static Color4F averageColumns(int left, int right, int bottom, int top);
    // Rows y = bottom and y = top, columns left to right, averaged.
    static Color4F averageRows(int bottom, int top, int left, int right);
};

} // namespace engine
