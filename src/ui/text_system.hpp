#pragma once
// The text system a backend provides: font metrics and the shaping of one line. Everything built
// on top (measuring, wrapping, truncation with "…", tabs and control characters, highlight runs,
// the shaping cache) is the framework's, in ui/text_layout.hpp, so every backend behaves alike.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tesk::ui {

enum class FontWeight : std::uint8_t { Normal = 0, Bold = 1 };

// A font request: a family name as the views write it ("Segoe UI", "Consolas"); the backend maps
// names to installed families and falls back per character.
struct Font {
    std::string family;
    float size = 13;
    FontWeight weight = FontWeight::Normal;
    friend bool operator==(const Font&, const Font&) = default;
};

struct FontMetrics {
    float ascent = 0;   // above the baseline, positive
    float descent = 0;  // below the baseline, positive
    float line_gap = 0;
    float line_height() const { return ascent + descent + line_gap; }
};

struct ShapedGlyph {
    std::uint32_t glyph_id = 0;    // meaning is the backend's (font-local glyph index)
    std::uint16_t font_index = 0;  // the backend's index of the face that holds the glyph (fallback)
    float x = 0;                   // pen position from the line start
    float advance = 0;
    std::uint32_t byte_index = 0;  // offset of the glyph's cluster in `text`
};

// One shaped line: no line breaks, no control characters (the framework replaces them first).
struct ShapedLine {
    std::string text;
    Font font;
    float width = 0;
    FontMetrics metrics;
    std::vector<ShapedGlyph> glyphs;

    // Pen x of a byte offset (the start of the cluster holding it; width at the end).
    float x_for_index(std::size_t byte) const;
    // Byte offset of the cluster boundary nearest to x.
    std::size_t index_for_x(float x) const;
};

class TextSystem {
public:
    virtual ~TextSystem() = default;
    virtual FontMetrics metrics(const Font& font) = 0;
    // Shapes one line of valid UTF-8 without line breaks or control characters. Must be
    // deterministic for equal input, and safe to call from the UI thread only.
    virtual ShapedLine shape_line(std::string_view text, const Font& font) = 0;
};

}  // namespace tesk::ui
