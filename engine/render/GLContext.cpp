#include "engine/render/GLContext.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#else
#include <EGL/egl.h>
#include <SDL.h>
#endif

namespace engine {

bool GLContext::isCurrent()
{
#ifdef __EMSCRIPTEN__
    return emscripten_webgl_get_current_context() != 0;
#else
    if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
        return true;
    }
    // SDL's own contexts (GLX on X11) are invisible to EGL; SDL keeps track of the current one.
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GL_GetCurrentContext() != nullptr;
#endif
}

} // namespace engine
