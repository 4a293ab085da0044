// A GL blend function (source and destination factors). Pictures are premultiplied on upload,
// so the default is (one, one minus source alpha).
#pragma once

#include <GLES2/gl2.h>

namespace engine {

struct BlendFunc {
    GLenum src = GL_ONE;
    GLenum dst = GL_ONE_MINUS_SRC_ALPHA;
    // The target's alpha stays exactly as it was (the factors apply to colour only): repeated
    // faint stamps weighted by the target's alpha would otherwise drift it by rounding.
    bool keepsTargetAlpha = false;

    constexpr bool operator==(const BlendFunc& o) const
    {
        return src == o.src && dst == o.dst && keepsTargetAlpha == o.keepsTargetAlpha;
    }
    constexpr bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    static constexpr BlendFunc premultiplied() { return {GL_ONE, GL_ONE_MINUS_SRC_ALPHA}; }
    static constexpr BlendFunc additive() { return {GL_SRC_ALPHA, GL_ONE}; }
    static constexpr BlendFunc disabled() { return {GL_ONE, GL_ZERO}; }
};

} // namespace engine
