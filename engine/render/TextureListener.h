// Told when a texture's GL object is about to be replaced or refiltered, so that work held with the
// old one can go out first. Texture2D keeps the registered listeners; it owns none of them.
#pragma once

#include <GLES2/gl2.h>

namespace engine {

class TextureListener {
public:
    virtual void textureChanging(GLuint name) = 0;

protected:
    TextureListener() = default;
    ~TextureListener() = default;
    TextureListener(const TextureListener&) = default;
    TextureListener& operator=(const TextureListener&) = default;
};

} // namespace engine
