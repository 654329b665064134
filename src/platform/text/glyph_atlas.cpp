#include "platform/text/glyph_atlas.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tesk::platform::text {
namespace {
constexpr int kPadding = 1;
}

GlyphAtlas::GlyphAtlas(FontLibrary& fonts, int initial_size, int maximum_size)
    : m_fonts(fonts), m_size(initial_size), m_maximum_size(std::max(initial_size, maximum_size)),
      m_pixels(static_cast<std::size_t>(initial_size) * static_cast<std::size_t>(initial_size), 0) {}

std::optional<AtlasRegion> GlyphAtlas::take_dirty() {
    auto result = m_dirty;
    m_dirty.reset();
    return result;
}

std::optional<AtlasRegion> GlyphAtlas::place(int width, int height) {
    const int w = width + kPadding;
    const int h = height + kPadding;
    for (auto& shelf : m_shelves) {
        // A shelf takes glyphs up to its height and not much smaller, so space is not wasted.
        if (h <= shelf.height && h * 4 >= shelf.height * 3 && shelf.next_x + w <= m_size) {
            AtlasRegion region{shelf.next_x, shelf.y, width, height};
            shelf.next_x += w;
            return region;
        }
    }
    if (m_next_shelf_y + h > m_size || w > m_size) return std::nullopt;
    m_shelves.push_back({m_next_shelf_y, h, w});
    m_next_shelf_y += h;
    return AtlasRegion{0, m_shelves.back().y, width, height};
}

void GlyphAtlas::grow() {
    // Existing glyphs keep their place: the old image becomes the top-left quarter, and the
    // shelves widen into the new space.
    const int old_size = m_size;
    m_size *= 2;
    std::vector<std::uint8_t> bigger(static_cast<std::size_t>(m_size) * static_cast<std::size_t>(m_size), 0);
    for (int row = 0; row < old_size; ++row) {
        std::memcpy(&bigger[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_size)],
                    &m_pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(old_size)],
                    static_cast<std::size_t>(old_size));
    }
    m_pixels = std::move(bigger);
    m_dirty.reset();
    ++m_generation;
}

std::optional<AtlasGlyph> GlyphAtlas::glyph(FaceId face, std::uint32_t glyph_id, float size_px, int phase) {
    const auto size_64 = static_cast<std::uint32_t>(std::lround(size_px * 64));
    const Key key{face, glyph_id, size_64, static_cast<std::uint32_t>(std::clamp(phase, 0, kSubpixelPhases - 1))};
    if (auto found = m_glyphs.find(key); found != m_glyphs.end()) return found->second;

    FT_Face ft = m_fonts.ft_face(face);
    if (ft == nullptr || size_64 == 0) return std::nullopt;
    if (auto current = m_face_size_64.find(face); current == m_face_size_64.end() || current->second != size_64) {
        if (FT_Set_Char_Size(ft, 0, static_cast<FT_F26Dot6>(size_64), 72, 72) != 0) return std::nullopt;
        m_face_size_64[face] = size_64;
    }
    // Light hinting snaps only vertically, which keeps the unhinted advances the shaper used.
    if (FT_Load_Glyph(ft, glyph_id, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return std::nullopt;
    FT_GlyphSlot slot = ft->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline_Translate(&slot->outline, static_cast<FT_Pos>(key.phase * 64 / kSubpixelPhases), 0);
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_LIGHT) != 0) return std::nullopt;
    const FT_Bitmap& bitmap = slot->bitmap;

    AtlasGlyph result;
    result.left = slot->bitmap_left;
    result.top = slot->bitmap_top;
    const int width = static_cast<int>(bitmap.width);
    const int height = static_cast<int>(bitmap.rows);
    if (width > 0 && height > 0 && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        auto region = place(width, height);
        while (!region && m_size < m_maximum_size) {
            grow();
            region = place(width, height);
        }
        if (!region) return std::nullopt;
        for (int row = 0; row < height; ++row) {
            const auto* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
            std::memcpy(&m_pixels[static_cast<std::size_t>(region->y + row) * static_cast<std::size_t>(m_size) +
                                  static_cast<std::size_t>(region->x)],
                        source, static_cast<std::size_t>(width));
        }
        result.x = region->x;
        result.y = region->y;
        result.width = width;
        result.height = height;
        if (m_dirty) {
            const int x0 = std::min(m_dirty->x, region->x);
            const int y0 = std::min(m_dirty->y, region->y);
            const int x1 = std::max(m_dirty->x + m_dirty->width, region->x + width);
            const int y1 = std::max(m_dirty->y + m_dirty->height, region->y + height);
            m_dirty = AtlasRegion{x0, y0, x1 - x0, y1 - y0};
        } else {
            m_dirty = *region;
        }
    }
    m_glyphs.emplace(key, result);
    return result;
}

}  // namespace tesk::platform::text
