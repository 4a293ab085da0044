// Textures by path, shared by every sprite that shows the same picture. A missing picture is logged
// once; a checkered placeholder stands in where something must be drawn.
#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/render/Texture2D.h"

namespace engine {

class TextureCache {
public:
    static TextureCache* getInstance();

    // The cached texture, loading it on first use; nullptr (logged once) when it cannot be loaded.
    Texture2D* addImage(const std::string& path);
    Texture2D* getTextureForKey(const std::string& path) const;
    // Keeps a texture made some other way (from bytes in memory) under a key of its own.
    void addTexture(const std::string& key, Texture2D* texture);
    // A visible magenta-and-white checker for pictures that are missing.
    Texture2D* getPlaceholder();
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& path);
    // Drops textures that nothing but the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t getTextureCount() const { return m_textures.size(); }
    // After a GL context loss: every texture uploads again at its next use.
    void reloadAllTextures();

private:
    TextureCache() = default;
    std::string keyFor(const std::string& path) const;

    std::map<std::string, RefPtr<Texture2D>> m_textures;
    std::set<std::string> m_missing;
    RefPtr<Texture2D> m_placeholder;
};

} // namespace engine
