#pragma once
// Shapes one line of text with HarfBuzz into positioned glyphs, choosing a face per character, and
// keeps the results in a cache keyed by text, font and size, since every frame rebuilds the
// element tree and asks again for the same lines.
//
// Defined rendering of what fonts do not draw: a tab advances to the next stop of four spaces,
// other control characters show as their Unicode control pictures (U+2400 block), line breaks
// take no room, and the four window caption glyphs U+E921 (minimise), U+E922 (maximise),
// U+E923 (restore) and U+E8BB (close) become vector icons when no installed face has them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/text/font_library.hpp"

namespace tesk::platform::text {

// The face id of glyphs drawn as vector icons; their glyph id is the code point.
inline constexpr FaceId kIconFace = 0xFFFFFFFFu;

struct ShapedGlyph {
    FaceId face = 0;
    std::uint32_t glyph = 0;
    float x = 0;        // pen position of the glyph origin, pixels from the line start
    float y = 0;        // offset from the baseline, positive downwards (an icon: its centre)
    float advance = 0;
    std::uint32_t byte_offset = 0;  // where its character starts in the shaped text
};

struct ShapedLine {
    std::vector<ShapedGlyph> glyphs;
    float width = 0;
    float size_px = 0;
    FaceMetrics metrics;  // of the family's primary face
    // The pen position before each byte of the text (size + 1 entries); bytes inside one
    // character or cluster share the position of its start.
    std::vector<float> x_at_byte;

    [[nodiscard]] float x_for_byte(std::size_t byte) const;
    // The byte offset whose position is closest to `x` (for hit testing and truncation).
    [[nodiscard]] std::size_t byte_for_x(float x) const;
};

class Shaper {
public:
    explicit Shaper(FontLibrary& fonts);
    ~Shaper();
    Shaper(const Shaper&) = delete;
    Shaper& operator=(const Shaper&) = delete;

    // The shaped line, from the cache when it was shaped before. The pointer stays valid until
    // the entry is evicted at the end of a frame in which it was not used.
    std::shared_ptr<const ShapedLine> shape(std::string_view text, const FontKey& font, float size_px);

    // Evicts entries that were not used in the last few frames once the cache is large.
    void end_frame();
    [[nodiscard]] std::size_t cache_size() const { return m_cache.size(); }

    FontLibrary& fonts() { return m_fonts; }

    // Shapes without looking at or filling the cache.
    ShapedLine shape_uncached(std::string_view text, const FontKey& font, float size_px);

private:
    struct Entry {
        std::shared_ptr<const ShapedLine> line;
        std::uint64_t last_frame = 0;
    };

    FontLibrary& m_fonts;
    hb_buffer_t* m_buffer = nullptr;
    std::unordered_map<std::string, Entry> m_cache;
    std::uint64_t m_frame = 1;
};

}  // namespace tesk::platform::text
