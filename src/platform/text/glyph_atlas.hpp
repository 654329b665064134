#pragma once
// Glyph images rasterised by the font back-end into one 8-bit coverage atlas, packed in shelves. The
// renderer uploads the region that changed since its last upload. Glyphs are positioned to a
// quarter pixel horizontally, so each glyph is kept in up to four horizontal phases.
//
// Whole lines are kept too: the glyphs of a shaped line composed into one image, so a line of
// text is one quad for the renderer (a software rasteriser pays per triangle). The lines a list
// shows change as it scrolls; when the atlas is full at its largest size, it starts afresh at
// the next frame.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/text/glyph_rasterizer.hpp"
#include "ui/text_system.hpp"

namespace tesk::platform::text {

struct AtlasGlyph {
    int x = 0, y = 0;            // top-left in the atlas
    int width = 0, height = 0;   // zero for glyphs without ink (spaces)
    int left = 0, top = 0;       // bitmap offset from the origin: right, and up from the baseline
};

struct AtlasRegion {
    int x = 0, y = 0, width = 0, height = 0;
};

class GlyphAtlas {
public:
    explicit GlyphAtlas(GlyphRasterizer& rasterizer, int initial_size = 1024, int maximum_size = 4096);

    // The glyph's place in the atlas, rasterised on first use; nullopt when it does not fit even
    // at the maximum size.
    std::optional<AtlasGlyph> glyph(FaceId face, std::uint32_t glyph, float size_px, int phase);

    // The whole line's coverage, its origin at a horizontal phase; nullopt when it does not fit
    // (draw its glyphs one by one then). Caption icons are not part of it.
    std::optional<AtlasGlyph> line(const ui::ShapedLine& line, float size_px, int phase);

    // Starts a frame: an atlas that overflowed during the last one is emptied.
    void begin_frame();

    [[nodiscard]] int size() const { return m_size; }
    [[nodiscard]] const std::uint8_t* pixels() const { return m_pixels.data(); }
    // Changes whenever the atlas was resized and must be uploaded whole.
    [[nodiscard]] std::uint64_t generation() const { return m_generation; }
    // The region written since the last call, if any.
    std::optional<AtlasRegion> take_dirty();

private:
    struct Key {
        FaceId face;
        std::uint32_t glyph;
        std::uint32_t size_64;
        std::uint32_t phase;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            std::uint64_t h = (std::uint64_t{k.face} << 40) ^ (std::uint64_t{k.glyph} << 12) ^ (k.size_64 << 2) ^ k.phase;
            return std::hash<std::uint64_t>{}(h);
        }
    };
    struct Shelf {
        int y = 0, height = 0, next_x = 0;
    };
    std::optional<AtlasRegion> place(int width, int height);
    // Places the image, growing the atlas as far as it may; a full atlas is marked overflowed.
    std::optional<AtlasRegion> allocate(int width, int height);
    void mark_dirty(const AtlasRegion& region);
    void grow();

    GlyphRasterizer& m_rasterizer;
    int m_size;
    int m_maximum_size;
    std::vector<std::uint8_t> m_pixels;
    std::vector<Shelf> m_shelves;
    int m_next_shelf_y = 0;
    std::unordered_map<Key, AtlasGlyph, KeyHash> m_glyphs;
    std::optional<AtlasRegion> m_dirty;
    std::uint64_t m_generation = 1;
    std::unordered_map<std::string, AtlasGlyph> m_lines;
    bool m_overflowed = false;
};

}  // namespace tesk::platform::text
