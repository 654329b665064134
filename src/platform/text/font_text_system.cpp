/*
 * Serves the layer's text interface from the installed fonts. The one font library is shared by
 * the shaper and the atlas, so the face ids in a shaped line are the ids the atlas rasterises
 * with.
 */
#include "platform/text/font_text_system.hpp"

namespace tesk::platform::text {

FontKey font_key(const ui::Font& font) { return FontKey{font.family, font.weight == ui::FontWeight::Bold, false}; }

Result<std::unique_ptr<FontTextSystem>> FontTextSystem::create() {
    auto fonts = FontLibrary::create();
    if (!fonts) return fail(fonts.error());
    return std::unique_ptr<FontTextSystem>(new FontTextSystem(std::move(*fonts)));
}

// The shaper and the atlas keep using the library the first member owns, so m_fonts must stay
// declared before them: members are initialised in declaration order.
FontTextSystem::FontTextSystem(std::unique_ptr<FontLibrary> fonts)
    : m_fonts(std::move(fonts)), m_shaper(*m_fonts), m_atlas(*m_fonts) {}

ui::FontMetrics FontTextSystem::metrics(const ui::Font& font) {
    const auto face = m_fonts->primary_face(font_key(font));
    const auto metrics = m_fonts->metrics(face, font.size);
    return ui::FontMetrics{metrics.ascent, metrics.descent, metrics.line_gap};
}

ui::ShapedLine FontTextSystem::shape_line(std::string_view text, const ui::Font& font) {
    // The layer keeps its own cache of shaped lines, so this shapes afresh every time.
    const auto shaped = m_shaper.shape_uncached(text, font_key(font), font.size);
    ui::ShapedLine line;
    line.text = std::string(text);
    line.font = font;
    line.width = shaped.width;
    line.metrics = ui::FontMetrics{shaped.metrics.ascent, shaped.metrics.descent, shaped.metrics.line_gap};
    line.glyphs.reserve(shaped.glyphs.size());
    for (const auto& glyph : shaped.glyphs) {
        // Face ids are narrowed to 16 bits here, and icons get the reserved index that the atlas
        // skips when it composes a line.
        line.glyphs.push_back({glyph.glyph,
                               glyph.face == kIconFace ? kIconFontIndex : static_cast<std::uint16_t>(glyph.face),
                               glyph.x, glyph.advance, glyph.byte_offset});
    }
    return line;
}

}  // namespace tesk::platform::text
