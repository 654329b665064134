/*
 * Decodes a line into characters with a chosen face, shapes neighbouring characters of one face
 * together, and records the pen position for each byte. The items built in the first pass carry
 * byte offsets, which serve as HarfBuzz cluster values and tie glyphs back to the text.
 * ShapedLine's two lookups read the resulting x_at_byte table in opposite directions. All calls on
 * one Shaper share its HarfBuzz buffer, so they must not overlap.
 */
#include "platform/text/shaper.hpp"

#include <harfbuzz/hb.h>

#include <algorithm>
#include <cmath>

#include "domain/text/utf8.hpp"

namespace tesk::platform::text {
namespace {

// Asked only after the face lookup has failed, so an installed face that has the character takes
// precedence over the vector icon.
bool is_caption_icon(char32_t c) {
    return c == 0xE921 || c == 0xE922 || c == 0xE923 || c == 0xE8BB;
}

// What a character is drawn as when it is not drawn as itself.
char32_t displayed_code_point(char32_t c) {
    // The control pictures follow the order of the control codes, so escape, 0x1B, becomes U+241B.
    // Tabs and line breaks are handled before this is called.
    if (c < 0x20) return 0x2400 + c;
    if (c == 0x7F) return 0x2421;
    return c;
}

}  // namespace

// An offset past the end is clamped to the last entry, the width of the line; a table not filled
// yet gives 0.
float ShapedLine::x_for_byte(std::size_t byte) const {
    if (x_at_byte.empty()) return 0;
    return x_at_byte[std::min(byte, x_at_byte.size() - 1)];
}

std::size_t ShapedLine::byte_for_x(float x) const {
    std::size_t best = 0;
    float best_distance = INFINITY;
    for (std::size_t i = 0; i < x_at_byte.size(); ++i) {
        if (i > 0 && x_at_byte[i] == x_at_byte[i - 1] && i + 1 < x_at_byte.size()) continue;
        const float distance = std::fabs(x_at_byte[i] - x);
        // The strict comparison lets the earliest of equally near bytes win. With positions 0, 0,
        // 10 for one two-byte character, x = 7 gives byte 2 and x = 5 gives byte 0.
        if (distance < best_distance) {
            best_distance = distance;
            best = i;
        }
    }
    return best;
}

Shaper::Shaper(FontLibrary& fonts) : m_fonts(fonts), m_buffer(hb_buffer_create()) {}

// The buffer is owned through a raw pointer, which is why the class cannot be copied.
Shaper::~Shaper() { hb_buffer_destroy(m_buffer); }

ShapedLine Shaper::shape_uncached(std::string_view input, const FontKey& font, float size_px) {
    // Text from outside may hold invalid bytes; it is shaped as its decoded form.
    std::string repaired;
    std::string_view text = input;
    if (!domain::text::is_valid_utf8(input)) {
        // The view points into this string, so it must outlive all use of the text. Byte offsets
        // in the result then count the decoded form, whose length may differ from the input's.
        repaired = domain::text::decode_utf8_lossy(input);
        text = repaired;
    }

    ShapedLine line;
    line.size_px = size_px;
    const FaceId primary = m_fonts.primary_face(font);
    line.metrics = m_fonts.metrics(primary, size_px);
    line.x_at_byte.assign(text.size() + 1, 0.0f);

    // 1. Decode and assign each character its face (or an icon, a tab or nothing).
    struct Item {
        char32_t code_point;
        std::uint32_t offset;
        FaceId face;
        enum class Kind { Glyph, Icon, Tab, Empty } kind;
    };
    std::vector<Item> items;
    items.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const auto offset = static_cast<std::uint32_t>(pos);
        const char32_t c = domain::text::next_code_point(text, pos);
        if (c == U'\t') {
            items.push_back({c, offset, primary, Item::Kind::Tab});
            continue;
        }
        if (c == U'\n' || c == U'\r') {
            items.push_back({c, offset, primary, Item::Kind::Empty});
            continue;
        }
        const char32_t shown = displayed_code_point(c);
        auto face = m_fonts.face_for(font, shown);
        if (!face && is_caption_icon(c)) {
            items.push_back({c, offset, kIconFace, Item::Kind::Icon});
            continue;
        }
        if (!face && shown != c) face = m_fonts.face_for(font, U'\uFFFD');
        // A character that no face has still goes to the primary face, so it remains in a run and
        // keeps its place in the byte table.
        items.push_back({shown, offset, face.value_or(primary), Item::Kind::Glyph});
    }

    // 2. Shape maximal runs of one face; place tabs and icons between them.
    const float scale_of_primary = size_px / static_cast<float>(m_fonts.units_per_em(primary));
    // An estimate for when the primary face offers no HarfBuzz font or no space glyph.
    float space_advance = size_px * 0.3f;
    if (auto* hb = m_fonts.hb_font(primary)) {
        hb_codepoint_t space = 0;
        if (hb_font_get_nominal_glyph(hb, U' ', &space)) {
            space_advance = static_cast<float>(hb_font_get_glyph_h_advance(hb, space)) * scale_of_primary;
        }
    }
    const float tab_width = 4 * space_advance;

    float pen = 0;
    std::vector<float> item_x(items.size(), 0.0f);
    // Indexed by byte offset; -1 marks a byte at which no glyph cluster starts.
    std::vector<float> glyph_x_at(text.size() + 1, -1.0f);
    std::size_t i = 0;
    while (i < items.size()) {
        const auto& item = items[i];
        if (item.kind != Item::Kind::Glyph) {
            float advance = 0;
            // With stops every 16 pixels, a pen at 10 advances by 6, and a pen exactly on a stop
            // advances by the full 16.
            if (item.kind == Item::Kind::Tab) advance = tab_width - std::fmod(pen, tab_width);
            if (item.kind == Item::Kind::Icon) {
                advance = size_px;
                // An icon's y is its centre: the middle of the line's ink box.
                line.glyphs.push_back({kIconFace, item.code_point, pen,
                                       -(line.metrics.ascent - line.metrics.descent) / 2, advance, item.offset});
            }
            item_x[i] = pen;
            pen += advance;
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < items.size() && items[end].kind == Item::Kind::Glyph && items[end].face == item.face) ++end;
        const float run_start = pen;
        if (hb_font_t* hb = m_fonts.hb_font(item.face)) {
            hb_buffer_clear_contents(m_buffer);
            // The byte offset is passed as the cluster value, so the clusters that come back index
            // glyph_x_at directly.
            for (std::size_t k = i; k < end; ++k) hb_buffer_add(m_buffer, items[k].code_point, items[k].offset);
            // Adding code points one by one leaves the content type unset, and HarfBuzz needs it
            // before it can guess script and direction.
            hb_buffer_set_content_type(m_buffer, HB_BUFFER_CONTENT_TYPE_UNICODE);
            hb_buffer_guess_segment_properties(m_buffer);
            hb_shape(hb, m_buffer, nullptr, 0);
            unsigned count = 0;
            const auto* infos = hb_buffer_get_glyph_infos(m_buffer, &count);
            const auto* positions = hb_buffer_get_glyph_positions(m_buffer, &count);
            // At 16 pixels and 2048 units per em, an advance of 1024 units becomes 8 pixels.
            const float scale = size_px / static_cast<float>(m_fonts.units_per_em(item.face));
            for (unsigned g = 0; g < count; ++g) {
                const float advance = static_cast<float>(positions[g].x_advance) * scale;
                line.glyphs.push_back({item.face, infos[g].codepoint,
                                       pen + static_cast<float>(positions[g].x_offset) * scale,
                                       -static_cast<float>(positions[g].y_offset) * scale, advance,
                                       infos[g].cluster});
                auto& slot = glyph_x_at[infos[g].cluster];
                // Several glyphs may share a cluster; the leftmost pen position becomes the
                // character's.
                slot = slot < 0 ? pen : std::min(slot, pen);
                pen += advance;
            }
        }
        // A character merged into the cluster before it shares that cluster's position.
        for (std::size_t k = i; k < end; ++k) {
            const float at = glyph_x_at[items[k].offset];
            // When the face has no HarfBuzz font, no slot is filled and the whole run collapses
            // onto its start.
            item_x[k] = at >= 0 ? at : (k > i ? item_x[k - 1] : run_start);
        }
        i = end;
    }
    line.width = pen;

    // 3. Every byte of a character takes the character's position; the end takes the pen.
    for (std::size_t k = 0; k < items.size(); ++k) {
        const std::size_t next = k + 1 < items.size() ? items[k + 1].offset : text.size();
        for (std::size_t b = items[k].offset; b < next; ++b) line.x_at_byte[b] = item_x[k];
    }
    line.x_at_byte[text.size()] = pen;
    return line;
}

}  // namespace tesk::platform::text
