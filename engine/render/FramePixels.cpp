/*
 * Averages the colour of two strips, each one pixel thick, read back with glReadPixels. Both
 * strips go into one Sum, which gathers channel totals and a pixel count and then takes the mean.
 * The result is opaque whatever alpha the framebuffer holds.
 */
#include "engine/render/FramePixels.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <vector>

namespace engine {
namespace {

struct Sum {
    double r = 0, g = 0, b = 0;
    long count = 0;

    void add(int x, int y, int width, int height)
    {
        if (width <= 0 || height <= 0) {
            return;
        }
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        // The buffer has no gaps between rows, and GL must pack them the same way.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
            r += pixels[i];
            g += pixels[i + 1];
            b += pixels[i + 2];
            ++count;
        }
    }

    Color4F colour() const
    {
        // No pixels read gives opaque black instead of a division by zero.
        if (count == 0) {
            return {0.0f, 0.0f, 0.0f, 1.0f};
        }
        auto channel = [this](double total) { return static_cast<float>(total / static_cast<double>(count) / 255.0); };
        return {channel(r), channel(g), channel(b), 1.0f};
    }
};

} // namespace

Color4F FramePixels::averageColumns(int left, int right, int bottom, int top)
{
    Sum sum;
    // Both ends count: rows 10 to 19 make 10 pixels. A top below the bottom gives 0 or less, and
    // add skips the strip.
    int height = std::max(top - bottom + 1, 0);
    sum.add(std::max(left, 0), std::max(bottom, 0), 1, height);
    sum.add(std::max(right, 0), std::max(bottom, 0), 1, height);
    return sum.colour();
}

Color4F FramePixels::averageRows(int bottom, int top, int left, int right)
{
    Sum sum;
    int width = std::max(right - left + 1, 0);
    sum.add(std::max(left, 0), std::max(bottom, 0), width, 1);
    sum.add(std::max(left, 0), std::max(top, 0), width, 1);
    return sum.colour();
}

} // namespace engine
