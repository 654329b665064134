#pragma once
// What the glyph atlas asks of a font back-end: the coverage image of one glyph of one of its
// faces at a pixel size and a horizontal quarter-pixel phase. FreeType serves it on Linux,
// Direct2D with DirectWrite on Windows; the atlas itself knows neither.

#include <cstdint>
#include <optional>
#include <vector>

namespace tesk::platform::text {

using FaceId = std::uint32_t;

// The face index of a shaped glyph that is drawn as a vector icon (its glyph id is the code point).
inline constexpr std::uint16_t kIconFontIndex = 0xFFFF;

// Glyphs are positioned to a quarter pixel horizontally.
inline constexpr int kSubpixelPhases = 4;

// An 8-bit coverage image, top row first, `width` bytes per row.
struct GlyphBitmap {
    int width = 0, height = 0;  // zero for glyphs without ink (spaces)
    int left = 0, top = 0;      // offset of the image from the origin: right, and up from the baseline
    std::vector<std::uint8_t> coverage;
};

class GlyphRasterizer {
public:
    virtual ~GlyphRasterizer() = default;
    // The glyph drawn with its origin `phase` quarter pixels right of a pixel boundary; nullopt
    // when the face or glyph cannot be drawn.
    virtual std::optional<GlyphBitmap> rasterize(FaceId face, std::uint32_t glyph, float size_px, int phase) = 0;
};

}  // namespace tesk::platform::text
