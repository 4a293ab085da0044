// A line or block of text in a TrueType font, drawn from a texture that is laid out again on
// every change. With a text area the text wraps at word boundaries and is aligned inside it.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Sprite.h"

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Label : public Sprite {
public:
    Label() = default;
    // A label as wide and high as its text.
    static Label* create(const std::string& text, const std::string& fontPath, float fontSize);
    // A label with a text area; a zero area means "as large as the text".
    static Label* create(const std::string& text, const std::string& fontPath, float fontSize, const Size& dimensions,
                         TextHAlignment hAlignment = TextHAlignment::Center,
                         TextVAlignment vAlignment = TextVAlignment::Top);
    bool init(const std::string& text, const std::string& fontPath, float fontSize, const Size& dimensions,
              TextHAlignment hAlignment, TextVAlignment vAlignment);

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    void setFontName(const std::string& fontPath);
    const std::string& getFontName() const { return m_fontPath; }
    void setFontSize(float size);
    float getFontSize() const { return m_fontSize; }
    // The text area; lines wrap at its width and what does not fit in its height is cut off.
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return m_dimensions; }
    void setHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getHorizontalAlignment() const { return m_hAlignment; }
    void setVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getVerticalAlignment() const { return m_vAlignment; }

    // The lines of the last layout, after wrapping.
    const std::vector<std::string>& getLines() const { return m_lines; }

private:
    void relayout();

    std::string m_text;
    std::string m_fontPath;
    float m_fontSize = 0.0f;
    Size m_dimensions;
    TextHAlignment m_hAlignment = TextHAlignment::Center;
    TextVAlignment m_vAlignment = TextVAlignment::Top;
    std::vector<std::string> m_lines;
    bool m_ready = false;
};

} // namespace engine
