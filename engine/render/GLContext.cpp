#include "engine/render/GLContext.h"

#include <EGL/egl.h>
#include <SDL.h>

namespace engine {

bool GLContext::isCurrent()
{
    if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
        return true;
    }
    // SDL's own contexts (GLX on X11) are invisible to EGL; SDL keeps track of the current one.
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GL_GetCurrentContext() != nullptr;
}

} // namespace engine
