#pragma once
// Shapes one line of text with HarfBuzz into positioned glyphs, choosing a face per character. It
// keeps nothing between calls: the UI layer caches the shaped lines it asks for again each frame.
//
// Defined rendering of what fonts do not draw: a tab advances to the next stop of four spaces,
// other control characters show as their Unicode control pictures (U+2400 block), line breaks
// take no room, and the four window caption glyphs U+E921 (minimise), U+E922 (maximise),
// U+E923 (restore) and U+E8BB (close) become vector icons when no installed face has them.

#include <cstdint>
#include <string>
#include <string_view>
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

    FontLibrary& fonts() { return m_fonts; }

    // Shapes afresh on every call.
    ShapedLine shape_uncached(std::string_view text, const FontKey& font, float size_px);

private:
    FontLibrary& m_fonts;
    hb_buffer_t* m_buffer = nullptr;
};

}  // namespace tesk::platform::text
