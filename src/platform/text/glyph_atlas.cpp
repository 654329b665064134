/*
 * Packs glyph images and composed lines into one square coverage image. A lookup that misses takes
 * a place on a shelf, writes its pixels and widens the dirty region; a line is composed from glyph
 * images already in the atlas, so it needs room for both. When space runs out the image doubles,
 * and at its largest size a flag makes the next begin_frame empty it. Whoever uploads the image
 * compares the generation first and takes the dirty region only when that is unchanged.
 */
#include "platform/text/glyph_atlas.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tesk::platform::text {
namespace {
// One empty column to the right of each image and one empty row below keep neighbouring ink apart.
constexpr int kPadding = 1;
}

GlyphAtlas::GlyphAtlas(GlyphRasterizer& rasterizer, int initial_size, int maximum_size)
    : m_rasterizer(rasterizer), m_size(initial_size), m_maximum_size(std::max(initial_size, maximum_size)),
      m_pixels(static_cast<std::size_t>(initial_size) * static_cast<std::size_t>(initial_size), 0) {}

std::optional<AtlasRegion> GlyphAtlas::take_dirty() {
    auto result = m_dirty;
    m_dirty.reset();
    return result;
}

std::optional<AtlasRegion> GlyphAtlas::place(int width, int height) {
    const int w = width + kPadding;
    const int h = height + kPadding;
    // Heights here include the padding: a shelf 20 high takes images of 15 to 20, since 15 * 4
    // reaches 20 * 3 but 14 * 4 does not.
    for (auto& shelf : m_shelves) {
        // A shelf takes glyphs up to its height and not much smaller, so space is not wasted.
        if (h <= shelf.height && h * 4 >= shelf.height * 3 && shelf.next_x + w <= m_size) {
            AtlasRegion region{shelf.next_x, shelf.y, width, height};
            shelf.next_x += w;
            return region;
        }
    }
    // Failing changes nothing, so allocate can grow the atlas and try again. A new shelf is
    // exactly as high as its first image and keeps that height.
    if (m_next_shelf_y + h > m_size || w > m_size) return std::nullopt;
    m_shelves.push_back({m_next_shelf_y, h, w});
    m_next_shelf_y += h;
    return AtlasRegion{0, m_shelves.back().y, width, height};
}

std::optional<AtlasRegion> GlyphAtlas::allocate(int width, int height) {
    auto region = place(width, height);
    while (!region && m_size < m_maximum_size) {
        grow();
        region = place(width, height);
    }
    // The flag only asks for emptying at the next frame; regions handed out earlier in this one
    // stay valid.
    if (!region) m_overflowed = true;
    return region;
}

void GlyphAtlas::grow() {
    // Existing glyphs keep their place: the old image becomes the top-left quarter, and the
    // shelves widen into the new space.
    const int old_size = m_size;
    m_size *= 2;
    std::vector<std::uint8_t> bigger(static_cast<std::size_t>(m_size) * static_cast<std::size_t>(m_size), 0);
    // Rows are copied one at a time because the stride changes: with 1024 doubled, row 1 moves
    // from byte 1024 to byte 2048.
    for (int row = 0; row < old_size; ++row) {
        std::memcpy(&bigger[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_size)],
                    &m_pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(old_size)],
                    static_cast<std::size_t>(old_size));
    }
    m_pixels = std::move(bigger);
    // The new generation calls for a whole upload, which covers the pending region.
    m_dirty.reset();
    ++m_generation;
}

std::optional<AtlasGlyph> GlyphAtlas::glyph(FaceId face, std::uint32_t glyph_id, float size_px, int phase) {
    // Sizes are compared in 64ths of a pixel, so 13.5 becomes 864 and float noise does not create
    // duplicate images.
    const auto size_64 = static_cast<std::uint32_t>(std::lround(size_px * 64));
    const Key key{face, glyph_id, size_64, static_cast<std::uint32_t>(std::clamp(phase, 0, kSubpixelPhases - 1))};
    if (auto found = m_glyphs.find(key); found != m_glyphs.end()) return found->second;

    if (size_64 == 0) return std::nullopt;
    const auto bitmap = m_rasterizer.rasterize(face, glyph_id, size_px, static_cast<int>(key.phase));
    // Failures are not remembered, so the next request asks the rasteriser again.
    if (!bitmap) return std::nullopt;

    AtlasGlyph result;
    result.left = bitmap->left;
    result.top = bitmap->top;
    const int width = bitmap->width;
    const int height = bitmap->height;
    // A bitmap without ink, or with fewer bytes than its dimensions need, is still stored below
    // with zero size, so it is not rasterised again.
    if (width > 0 && height > 0 && bitmap->coverage.size() >= static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        auto region = allocate(width, height);
        if (!region) return std::nullopt;
        for (int row = 0; row < height; ++row) {
            const auto* source = bitmap->coverage.data() + static_cast<std::ptrdiff_t>(row) * width;
            // The stride must be read after allocate, which may have doubled m_size and replaced
            // the pixel buffer.
            std::memcpy(&m_pixels[static_cast<std::size_t>(region->y + row) * static_cast<std::size_t>(m_size) +
                                  static_cast<std::size_t>(region->x)],
                        source, static_cast<std::size_t>(width));
        }
        result.x = region->x;
        result.y = region->y;
        result.width = width;
        result.height = height;
        mark_dirty(*region);
    }
    m_glyphs.emplace(key, result);
    return result;
}

void GlyphAtlas::mark_dirty(const AtlasRegion& region) {
    // One bounding box covers all changes: columns 0 to 10 and 50 to 60 become 0 to 60, including
    // the unchanged pixels between.
    if (m_dirty) {
        const int x0 = std::min(m_dirty->x, region.x);
        const int y0 = std::min(m_dirty->y, region.y);
        const int x1 = std::max(m_dirty->x + m_dirty->width, region.x + region.width);
        const int y1 = std::max(m_dirty->y + m_dirty->height, region.y + region.height);
        m_dirty = AtlasRegion{x0, y0, x1 - x0, y1 - y0};
    } else {
        m_dirty = region;
    }
}

void GlyphAtlas::begin_frame() {
    if (!m_overflowed) return;
    m_overflowed = false;
    m_glyphs.clear();
    m_lines.clear();
    m_shelves.clear();
    m_next_shelf_y = 0;
    // Clearing the pixels matters as much as clearing the maps: line images are composed with a
    // maximum against what is already there, so old ink would show through.
    std::fill(m_pixels.begin(), m_pixels.end(), std::uint8_t{0});
    m_dirty.reset();
    ++m_generation;
}

std::optional<AtlasGlyph> GlyphAtlas::line(const ui::ShapedLine& line, float size_px, int phase) {
    phase = std::clamp(phase, 0, kSubpixelPhases - 1);
    std::string key;
    key.reserve(line.text.size() + line.font.family.size() + 16);
    // The zero byte keeps the end of the family name from running into the numbers. Size 13 at
    // phase 2 adds "832:2:" after the weight, and the text comes last.
    key.append(line.font.family).push_back('\0');
    key.append(std::to_string(static_cast<int>(line.font.weight)) + ':' + std::to_string(std::lround(size_px * 64)) + ':' +
               std::to_string(phase) + ':');
    key.append(line.text);
    if (auto found = m_lines.find(key); found != m_lines.end()) return found->second;

    // 1. Place every glyph at its own phase relative to the line's origin pixel.
    struct Placed {
        AtlasGlyph glyph;
        int x;  // of the bitmap's left edge from the origin pixel
    };
    std::vector<Placed> placed;
    placed.reserve(line.glyphs.size());
    int left = INT32_MAX, right = INT32_MIN, top = INT32_MIN, bottom = INT32_MAX;
    // Positions were laid out at the font's own size; a line shaped at 12 and drawn at 18 has them
    // multiplied by 1.5.
    const float scale = line.font.size > 0 ? size_px / line.font.size : 1;
    for (const auto& g : line.glyphs) {
        if (g.font_index == 0xFFFF) continue;  // vector icons are drawn apart
        // With phase 1 and a glyph at 10.6, gx is 10.85: origin pixel 10, and 0.85 * 4 gives phase
        // 3. Floor keeps the fraction positive left of the origin too, so -0.25 becomes pixel -1
        // at phase 3.
        const float gx = static_cast<float>(phase) / kSubpixelPhases + g.x * scale;
        const float origin = std::floor(gx);
        const int glyph_phase = std::clamp(static_cast<int>((gx - origin) * kSubpixelPhases), 0, kSubpixelPhases - 1);
        auto image = glyph(g.font_index, g.glyph_id, size_px, glyph_phase);
        if (!image) return std::nullopt;
        if (image->width == 0) continue;
        const int x = static_cast<int>(origin) + image->left;
        placed.push_back({*image, x});
        left = std::min(left, x);
        right = std::max(right, x + image->width);
        top = std::max(top, image->top);
        // Vertical values count upwards from the baseline: a glyph with top 9 and height 12
        // reaches down to -3.
        bottom = std::min(bottom, image->top - image->height);
    }
    AtlasGlyph result;
    if (placed.empty()) {
        m_lines.emplace(std::move(key), result);
        return result;
    }
    // 2. Compose them into one image; overlapping ink keeps the stronger coverage. A line wider
    // than the largest atlas is drawn glyph by glyph instead.
    const int width = right - left;
    const int height = top - bottom;
    // Tested before allocating, because an image that can never fit would grow the atlas to its
    // limit and mark it overflowed.
    if (width + 1 > m_maximum_size || height + 1 > m_maximum_size) return std::nullopt;
    auto region = allocate(width, height);
    if (!region) return std::nullopt;
    // Allocating may have grown the atlas, so the stride is taken only now. The glyph positions
    // collected above still hold, since growing keeps x and y.
    const auto stride = static_cast<std::size_t>(m_size);
    for (const auto& p : placed) {
        const int dx = region->x + p.x - left;
        const int dy = region->y + top - p.glyph.top;
        for (int row = 0; row < p.glyph.height; ++row) {
            const auto* source = &m_pixels[static_cast<std::size_t>(p.glyph.y + row) * stride + static_cast<std::size_t>(p.glyph.x)];
            auto* target = &m_pixels[static_cast<std::size_t>(dy + row) * stride + static_cast<std::size_t>(dx)];
            for (int col = 0; col < p.glyph.width; ++col) target[col] = std::max(target[col], source[col]);
        }
    }
    result = {region->x, region->y, width, height, left, top};
    mark_dirty(*region);
    m_lines.emplace(std::move(key), result);
    return result;
}

}  // namespace tesk::platform::text
