/*
 * Keeps loaded pictures in a map of counted references, keyed by the resolved path from keyFor, so
 * spellings that resolve to one file share one texture. A failed load leaves no entry: its key
 * goes into a set that only mutes repeated log lines, and the next request tries the file again.
 */
#include "engine/render/TextureCache.h"

#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

TextureCache* TextureCache::getInstance()
{
    static auto* instance = new TextureCache();
    return instance;
}

std::string TextureCache::keyFor(const std::string& path) const
{
    return FileUtils::getInstance()->fullPathForFilename(path);
}

Texture2D* TextureCache::addImage(const std::string& path)
{
    if (path.empty()) {
        log("TextureCache: empty picture path");
        return nullptr;
    }
    std::string key = keyFor(path);
    auto found = m_textures.find(key);
    if (found != m_textures.end()) {
        return found->second.get();
    }
    Texture2D* texture = Texture2D::createWithFile(path);
    if (texture == nullptr) {
        if (m_missing.insert(key).second) {
            log("TextureCache: cannot load picture %s", path.c_str());
        }
        return nullptr;
    }
    // Once loaded, the picture is no longer known as missing, so a later failure is logged anew.
    m_missing.erase(key);
    m_textures.emplace(key, texture);
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& path) const
{
    auto found = m_textures.find(keyFor(path));
    return found == m_textures.end() ? nullptr : found->second.get();
}

void TextureCache::addTexture(const std::string& key, Texture2D* texture)
{
    if (key.empty() || texture == nullptr) {
        return;
    }
    // An entry already under this key is replaced and its reference released.
    m_textures[keyFor(key)] = texture;
}

Texture2D* TextureCache::getPlaceholder()
{
    if (m_placeholder) {
        return m_placeholder.get();
    }
    constexpr int kSize = 32;
    constexpr int kCell = 8;
    std::vector<uint8_t> pixels(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Cells of 8 pixels: at y = 0, x = 7 gives 0 + 0, even and magenta; x = 8 gives 1 + 0,
            // odd and white.
            bool magenta = ((x / kCell) + (y / kCell)) % 2 == 0;
            uint8_t* p = &pixels[(y * kSize + x) * 4];
            p[0] = 255;
            p[1] = magenta ? 0 : 255;
            p[2] = 255;
            p[3] = 255;
        }
    }
    m_placeholder = Texture2D::createWithPixels(pixels.data(), kSize, kSize);
    return m_placeholder.get();
}

void TextureCache::removeTexture(Texture2D* texture)
{
    std::erase_if(m_textures, [texture](const auto& entry) { return entry.second.get() == texture; });
}

void TextureCache::removeTextureForKey(const std::string& path)
{
    m_textures.erase(keyFor(path));
}

void TextureCache::removeUnusedTextures()
{
    // A count of 1 is the map's own reference.
    std::erase_if(m_textures, [](const auto& entry) { return entry.second->getReferenceCount() == 1; });
}

void TextureCache::removeAllTextures()
{
    // The placeholder lives outside the map and survives this.
    m_textures.clear();
    m_missing.clear();
}

void TextureCache::reloadAllTextures()
{
    // The entries stay, so pointers held elsewhere remain valid.
    Texture2D::invalidateAll();
}

} // namespace engine
