#include "engine/render/FontCache.h"

#include <SDL2/SDL_ttf.h>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

FontCache* FontCache::getInstance()
{
    static auto* instance = new FontCache();
    return instance;
}

bool FontCache::ensureLibrary()
{
    if (m_libraryReady) {
        return true;
    }
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        log("FontCache: the font library does not start: %s", TTF_GetError());
        return false;
    }
    m_libraryReady = true;
    return true;
}

TTF_Font* FontCache::getFont(const std::string& path, int size)
{
    if (size <= 0) {
        log("FontCache: font size %d for %s is not usable", size, path.c_str());
        return nullptr;
    }
    auto key = std::make_pair(path, size);
    auto found = m_fonts.find(key);
    if (found != m_fonts.end()) {
        return found->second;
    }
    if (!ensureLibrary()) {
        return nullptr;
    }
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    TTF_Font* font = TTF_OpenFont(full.c_str(), size);
    if (font == nullptr) {
        // One line per font, not one per label that asks for it.
        if (m_failed.insert(path).second) {
            log("FontCache: cannot open the font %s: %s", full.c_str(), TTF_GetError());
        }
        return nullptr;
    }
    m_fonts.emplace(key, font);
    return font;
}

void FontCache::removeAllFonts()
{
    for (auto& entry : m_fonts) {
        TTF_CloseFont(entry.second);
    }
    m_fonts.clear();
    m_failed.clear();
}

} // namespace engine
