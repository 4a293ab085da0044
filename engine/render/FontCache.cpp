/*
 * Opens a font on first request and hands the same pointer to later callers with the same path and
 * size. The native build opens through SDL2_ttf, started on demand; the browser build wraps the
 * page's font id in a TTF_Font. The cache owns the fonts, so pointers handed out earlier must not
 * be used after removeAllFonts.
 */
#include "engine/render/FontCache.h"

#ifdef __EMSCRIPTEN__
#include "engine/web/BrowserCodecs.h"
#include "engine/web/WebFont.h"
#else
#include <SDL2/SDL_ttf.h>
#endif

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
#ifndef __EMSCRIPTEN__
    // A failed start leaves m_libraryReady false, so the next request tries again.
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        log("FontCache: the font library does not start: %s", TTF_GetError());
        return false;
    }
#endif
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
#ifdef __EMSCRIPTEN__
    const int id = BrowserCodecs::openFont(full, size);
    TTF_Font* font = id == 0 ? nullptr : new TTF_Font{id};
    const char* why = "the page has not loaded it";
#else
    TTF_Font* font = TTF_OpenFont(full.c_str(), size);
    const char* why = font == nullptr ? TTF_GetError() : "";
#endif
    // Failures are noted by path alone: sizes 12 and 20 of one bad font give one log line, though
    // opening is tried on each request.
    if (font == nullptr) {
        // One line per font, not one per label that asks for it.
        if (m_failed.insert(path).second) {
            log("FontCache: cannot open the font %s: %s", full.c_str(), why);
        }
        return nullptr;
    }
    m_fonts.emplace(key, font);
    return font;
}

void FontCache::removeAllFonts()
{
    for (auto& entry : m_fonts) {
#ifdef __EMSCRIPTEN__
        delete entry.second;
#else
        TTF_CloseFont(entry.second);
#endif
    }
    m_fonts.clear();
    m_failed.clear();
}

} // namespace engine
