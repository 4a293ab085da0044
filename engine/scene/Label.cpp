/*
 * Lays text out and paints it into one white RGBA canvas, which becomes the sprite's texture.
 * Setters store their value and call relayout, which gets the font, wraps the text into lines,
 * sizes the canvas, draws line by line and hands the pixels over. Measuring and drawing go through
 * the browser under Emscripten and through SDL_ttf elsewhere; wrapping and placement follow the
 * same rules in both.
 */
#include "engine/scene/Label.h"

#ifdef __EMSCRIPTEN__
#include "engine/web/BrowserCodecs.h"
#include "engine/web/WebFont.h"
#else
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/FontCache.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

// Larger textures are refused by some GL drivers; text beyond this is cut off.
constexpr int kMaxTextureSide = 4096;

// Width in pixels; 0 for empty text and, with SDL_ttf, for a failed measurement, which the
// wrapping code then takes as a fit.
int textWidth(TTF_Font* font, const std::string& text)
{
#ifdef __EMSCRIPTEN__
    return text.empty() ? 0 : BrowserCodecs::textWidth(font->id, text);
#else
    int w = 0;
    int h = 0;
    if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) {
        return 0;
    }
    return w;
#endif
}

// Length in bytes of the UTF-8 sequence that starts with this byte.
size_t utf8Length(unsigned char lead)
{
    // Tested from the highest lead byte down: 0xE2 fails the first test and gives 3. A stray
    // continuation byte (0x80 to 0xBF) counts as 1, so a caller stepping through the text still
    // moves on.
    if (lead >= 0xF0) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    if (lead >= 0xC0) {
        return 2;
    }
    return 1;
}

// Gives at least one paragraph, even for empty text. Blank lines are kept as empty strings:
// "a\n\nb" becomes "a", "", "b". Carriage returns are dropped, so "\r\n" breaks once.
std::vector<std::string> splitParagraphs(const std::string& text)
{
    std::vector<std::string> paragraphs(1);
    for (char c : text) {
        if (c == '\n') {
            paragraphs.emplace_back();
        } else if (c != '\r') {
            paragraphs.back() += c;
        }
    }
    return paragraphs;
}

std::vector<std::string> splitWords(const std::string& paragraph)
{
    std::vector<std::string> words;
    size_t start = 0;
    while (start <= paragraph.size()) {
        size_t space = paragraph.find(' ', start);
        if (space == std::string::npos) {
            space = paragraph.size();
        }
        // Nothing lies between two adjacent spaces, so runs of spaces, and those at either end,
        // yield no empty words.
        if (space > start) {
            words.push_back(paragraph.substr(start, space - start));
        }
        start = space + 1;
    }
    return words;
}

// A word wider than the line is cut between characters.
void breakLongWord(TTF_Font* font, const std::string& word, int maxWidth, std::vector<std::string>& lines)
{
    std::string piece;
    for (size_t i = 0; i < word.size();) {
        // The minimum keeps a sequence cut short at the end of the text from reaching past it.
        size_t n = std::min(utf8Length(static_cast<unsigned char>(word[i])), word.size() - i);
        std::string candidate = piece + word.substr(i, n);
        // A piece takes at least one character, even one wider than the line; otherwise empty
        // lines would be pushed. With characters 10 wide and a limit of 25, "abcde" becomes "ab",
        // "cd", "e".
        if (!piece.empty() && textWidth(font, candidate) > maxWidth) {
            lines.push_back(piece);
            piece = word.substr(i, n);
        } else {
            piece = candidate;
        }
        i += n;
    }
    if (!piece.empty()) {
        lines.push_back(piece);
    }
}

std::vector<std::string> wrapParagraph(TTF_Font* font, const std::string& paragraph, int maxWidth)
{
    // Without a width the paragraph stays whole, its spaces untouched; the wrapping below joins
    // words with single spaces.
    if (maxWidth <= 0) {
        return {paragraph};
    }
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& word : splitWords(paragraph)) {
        std::string candidate = line.empty() ? word : line + " " + word;
        if (textWidth(font, candidate) <= maxWidth) {
            line = candidate;
            continue;
        }
        // The word does not fit behind the current line, so that line is finished and the word is
        // tried on a fresh one.
        if (!line.empty()) {
            lines.push_back(line);
            line.clear();
        }
        if (textWidth(font, word) <= maxWidth) {
            line = word;
            continue;
        }
        breakLongWord(font, word, maxWidth, lines);
        if (!lines.empty()) {
            line = lines.back(); // the tail of the word may share its line with the next word
            lines.pop_back();
        }
    }
    // A paragraph without words still yields one empty line, so blank lines take up height and the
    // result is never empty.
    if (!line.empty() || lines.empty()) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> wrapText(TTF_Font* font, const std::string& text, int maxWidth)
{
    std::vector<std::string> lines;
    for (const std::string& paragraph : splitParagraphs(text)) {
        for (std::string& line : wrapParagraph(font, paragraph, maxWidth)) {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

#ifndef __EMSCRIPTEN__
// Copies a rendered line (white glyphs with alpha) into the canvas, clipped to it.
void blitLine(SDL_Surface* line, std::vector<uint8_t>& canvas, int canvasW, int canvasH, int x0, int y0)
{
    // This format puts the bytes in the order R, G, B, A on any machine, so s[3] below is the
    // alpha.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(line, SDL_PIXELFORMAT_RGBA32, 0);
    if (rgba == nullptr) {
        return;
    }
    SDL_LockSurface(rgba);
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y) {
        int cy = y0 + y;
        if (cy < 0 || cy >= canvasH) {
            continue;
        }
        for (int x = 0; x < rgba->w; ++x) {
            int cx = x0 + x;
            if (cx < 0 || cx >= canvasW) {
                continue;
            }
            // Rows are stepped by pitch, since a surface may pad them beyond width * 4.
            const uint8_t* s = src + static_cast<size_t>(y) * rgba->pitch + static_cast<size_t>(x) * 4;
            uint8_t* d = &canvas[(static_cast<size_t>(cy) * canvasW + cx) * 4];
            d[0] = 255;
            d[1] = 255;
            d[2] = 255;
            // Where lines overlap, the stronger alpha stays: 200 already there and 50 arriving
            // leave 200.
            d[3] = std::max(d[3], s[3]);
        }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
}

#endif

// The free space turns negative when the content is larger than its room; callers clamp the result
// to 0.
int alignedOffset(int free, int alignment)
{
    // alignment: 0 start, 1 centre, 2 end
    return alignment == 0 ? 0 : (alignment == 1 ? free / 2 : free);
}

} // namespace

Label* Label::create(const std::string& text, const std::string& fontPath, float fontSize)
{
    return create(text, fontPath, fontSize, Size::zero(), TextHAlignment::Center, TextVAlignment::Top);
}

Label* Label::create(const std::string& text, const std::string& fontPath, float fontSize, const Size& dimensions,
                     TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    return createAutoreleased<Label>(text, fontPath, fontSize, dimensions, hAlignment, vAlignment);
}

bool Label::init(const std::string& text, const std::string& fontPath, float fontSize, const Size& dimensions,
                 TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    Sprite::init();
    m_text = text;
    m_fontPath = fontPath;
    m_fontSize = fontSize;
    m_dimensions = dimensions;
    m_hAlignment = hAlignment;
    m_vAlignment = vAlignment;
    // Set once all the fields are in place: until then relayout returns at once, so a setter
    // called before init only stores its value.
    m_ready = true;
    relayout();
    return true;
}

void Label::setString(const std::string& text)
{
    // The same text costs no new layout; the other setters rebuild even for an unchanged value.
    if (text == m_text) {
        return;
    }
    m_text = text;
    relayout();
}

void Label::setFontName(const std::string& fontPath)
{
    m_fontPath = fontPath;
    relayout();
}

void Label::setFontSize(float size)
{
    m_fontSize = size;
    relayout();
}

void Label::setDimensions(const Size& dimensions)
{
    m_dimensions = dimensions;
    relayout();
}

void Label::setHorizontalAlignment(TextHAlignment alignment)
{
    m_hAlignment = alignment;
    relayout();
}

void Label::setVerticalAlignment(TextVAlignment alignment)
{
    m_vAlignment = alignment;
    relayout();
}

// Rebuilds lines, texture and size from the stored fields. Every call paints a whole new canvas,
// so several changes in a row cost one layout each.
void Label::relayout()
{
    if (!m_ready) {
        return;
    }
    // Both sides must be positive: an area of 200 by 0 counts as none, and the text is not
    // wrapped.
    const bool hasArea = m_dimensions.width > 0.0f && m_dimensions.height > 0.0f;
    const Size areaSize = hasArea ? m_dimensions : Size::zero();
    // Cleared before the early return, so getLines does not report the lines of an earlier text.
    m_lines.clear();
    TTF_Font* font = FontCache::getInstance()->getFont(m_fontPath, static_cast<int>(std::lround(m_fontSize)));
    if (font == nullptr || m_text.empty()) {
        // Nothing to draw, but the label keeps its place and size.
        setTexture(nullptr);
        setContentSize(areaSize);
        return;
    }
    // Rounded up to whole pixels, so a width of 100.2 wraps at 101.
    const int areaW = hasArea ? static_cast<int>(std::ceil(m_dimensions.width)) : 0;
    const int areaH = hasArea ? static_cast<int>(std::ceil(m_dimensions.height)) : 0;
    m_lines = wrapText(font, m_text, areaW);

#ifdef __EMSCRIPTEN__
    const int lineSkip = std::max(1, BrowserCodecs::lineSkip(font->id));
    const int fontHeight = std::max(1, BrowserCodecs::fontHeight(font->id));
#else
    const int lineSkip = std::max(1, TTF_FontLineSkip(font));
    const int fontHeight = std::max(1, TTF_FontHeight(font));
#endif
    // The last line counts with its full height, the others with the line step: 3 lines with a
    // step of 20 and a height of 24 need 2 * 20 + 24 = 64. wrapText returns at least one line, so
    // size() - 1 cannot wrap around.
    const int textH = static_cast<int>(m_lines.size() - 1) * lineSkip + fontHeight;
    int textW = 0;
    for (const std::string& line : m_lines) {
        textW = std::max(textW, textWidth(font, line));
    }
    // At least 1 pixel each way, as text made only of line breaks measures 0 wide.
    const int canvasW = std::clamp(hasArea ? areaW : textW, 1, kMaxTextureSide);
    const int canvasH = std::clamp(hasArea ? areaH : textH, 1, kMaxTextureSide);

    const int hAlign = m_hAlignment == TextHAlignment::Left ? 0 : (m_hAlignment == TextHAlignment::Center ? 1 : 2);
    // With a canvas 100 high and text 64 high, 36 pixels are free: top starts at 0, centre at 18,
    // bottom at 36.
    const int vAlign = m_vAlignment == TextVAlignment::Top ? 0 : (m_vAlignment == TextVAlignment::Center ? 1 : 2);
    // Text taller than the area starts at its top, whatever the alignment, and is cut at the bottom.
    const int top = std::max(0, alignedOffset(canvasH - textH, vAlign));

    std::vector<uint8_t> canvas(static_cast<size_t>(canvasW) * canvasH * 4, 0);
#ifdef __EMSCRIPTEN__
    for (size_t i = 0; i < m_lines.size(); ++i) {
        std::vector<uint8_t> line;
        int lineW = 0;
        int lineH = 0;
        // A skipped line still uses up its index, so the lines below keep their places.
        if (m_lines[i].empty() || !BrowserCodecs::drawLine(font->id, m_lines[i], line, lineW, lineH)) {
            continue;
        }
        const int x0 = std::max(0, alignedOffset(canvasW - lineW, hAlign));
        const int y0 = top + static_cast<int>(i) * lineSkip;
        // Offsets are never negative here, so only the right and bottom edges need a check.
        for (int y = 0; y < lineH && y0 + y < canvasH; ++y) {
            for (int x = 0; x < lineW && x0 + x < canvasW; ++x) {
                uint8_t* d = &canvas[(static_cast<size_t>(y0 + y) * canvasW + x0 + x) * 4];
                d[0] = 255;
                d[1] = 255;
                d[2] = 255;
                d[3] = std::max(d[3], line[(static_cast<size_t>(y) * lineW + x) * 4 + 3]);
            }
        }
    }
#else
    const SDL_Color white{255, 255, 255, 255};
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].empty()) {
            continue;
        }
        SDL_Surface* surface = TTF_RenderUTF8_Blended(font, m_lines[i].c_str(), white);
        if (surface == nullptr) {
            log("Label: cannot draw the text \"%s\": %s", m_lines[i].c_str(), TTF_GetError());
            continue;
        }
        // A line wider than the canvas starts at its left edge and loses its right end, whatever
        // the alignment.
        int x = std::max(0, alignedOffset(canvasW - surface->w, hAlign));
        blitLine(surface, canvas, canvasW, canvasH, x, top + static_cast<int>(i) * lineSkip);
        SDL_FreeSurface(surface);
    }
#endif
    setTexture(Texture2D::createWithPixels(canvas.data(), canvasW, canvasH));
    // Follows setTexture so that the exact area has the last word: one 100.2 wide keeps that size
    // though its canvas has 101 pixels.
    if (hasArea) {
        setContentSize(m_dimensions);
    }
}

} // namespace engine
