/*
 * Shapes text without a font engine: each code point becomes one glyph, and its advance comes only
 * from the font size, the weight and a fixed table of wide ranges.
 */
#include "ui/headless/headless_text_system.hpp"

#include "domain/text/utf8.hpp"

namespace tesk::ui::headless {

namespace {

bool is_wide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf) || (c >= 0xac00 && c <= 0xd7a3) ||
           (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) || (c >= 0xff00 && c <= 0xff60) ||
           (c >= 0xffe0 && c <= 0xffe6) || (c >= 0x1f300 && c <= 0x1faff) || (c >= 0x20000 && c <= 0x3fffd);
}

}  // namespace

FontMetrics HeadlessTextSystem::metrics(const Font& font) { return {0.8f * font.size, 0.2f * font.size, 0}; }

ShapedLine HeadlessTextSystem::shape_line(std::string_view text, const Font& font) {
    ++m_shape_calls;
    ShapedLine line;
    line.text = std::string(text);
    line.font = font;
    line.metrics = metrics(font);
    float unit = 0.5f * font.size * (font.weight == FontWeight::Bold ? 1.1f : 1.0f);
    float x = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto start = static_cast<std::uint32_t>(pos);
        // next_code_point moves pos forward, so the byte offset of the character has to be taken
        // first.
        char32_t c = domain::text::next_code_point(text, pos);
        // At size 16 in a regular weight the unit is 8, so "a" advances 8 and a Hangul syllable
        // 16.
        float advance = is_wide(c) ? 2 * unit : unit;
        line.glyphs.push_back({static_cast<std::uint32_t>(c), 0, x, advance, start});
        x += advance;
    }
    line.width = x;
    return line;
}

}  // namespace tesk::ui::headless
