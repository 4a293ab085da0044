// TrueType fonts opened with SDL2_ttf, shared by path and size. A font that cannot be opened is
// logged once and gives nullptr.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>

struct _TTF_Font;

namespace engine {

class FontCache {
public:
    static FontCache* getInstance();

    // The font at a size in points (asset paths are resolved); nullptr when it cannot be opened.
    _TTF_Font* getFont(const std::string& path, int size);
    void removeAllFonts();

private:
    FontCache() = default;
    bool ensureLibrary();

    std::map<std::pair<std::string, int>, _TTF_Font*> m_fonts;
    std::set<std::string> m_failed;
    bool m_libraryReady = false;
};

} // namespace engine
