#pragma once
// Font faces found through fontconfig, loaded with FreeType for rasterising and with HarfBuzz for
// shaping. A family name resolves to an ordered list of installed faces; each character uses the
// first face of that list that has it (per-character fallback). The interface's own family names
// map to what is installed: "Segoe UI" to the sans-serif family, "Consolas" to the monospace one.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "domain/result.hpp"
#include "platform/text/glyph_rasterizer.hpp"

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct hb_font_t;
struct hb_buffer_t;
struct _FcConfig;
struct _FcCharSet;

namespace tesk::platform::text {

struct FontKey {
    std::string family;
    bool bold = false;
    bool italic = false;
    bool operator==(const FontKey&) const = default;
};

// Line metrics of a face at a pixel size, in pixels (ascent above, descent below the baseline).
struct FaceMetrics {
    float ascent = 0;
    float descent = 0;
    float line_gap = 0;
    float underline_position = 0;  // below the baseline, positive downwards
    float underline_thickness = 1;
};

// The family that fontconfig is asked for when the interface names a font of another platform.
std::string installed_family_for(std::string_view family);

// Also the atlas's rasteriser: FreeType draws its faces' glyphs.
class FontLibrary final : public GlyphRasterizer {
public:
    static Result<std::unique_ptr<FontLibrary>> create();
    ~FontLibrary() override;
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The face that draws `code_point` in the family; nullopt when no installed face has it.
    std::optional<FaceId> face_for(const FontKey& font, char32_t code_point);
    // The family's first face (its metrics are the line's metrics).
    FaceId primary_face(const FontKey& font);

    [[nodiscard]] FT_FaceRec_* ft_face(FaceId face) const;
    [[nodiscard]] hb_font_t* hb_font(FaceId face) const;
    [[nodiscard]] int units_per_em(FaceId face) const;
    [[nodiscard]] FaceMetrics metrics(FaceId face, float size_px) const;
    [[nodiscard]] std::string face_file(FaceId face) const;

    std::optional<GlyphBitmap> rasterize(FaceId face, std::uint32_t glyph, float size_px, int phase) override;

private:
    struct Face;
    struct Family;
    FontLibrary() = default;
    Family& family(const FontKey& font);
    std::optional<FaceId> load_face(const std::string& file, int index);

    FT_LibraryRec_* m_freetype = nullptr;
    _FcConfig* m_config = nullptr;
    std::vector<std::unique_ptr<Face>> m_faces;
    std::unordered_map<std::string, FaceId> m_face_by_file;
    std::vector<std::pair<FontKey, std::unique_ptr<Family>>> m_families;
    std::unordered_map<FaceId, std::uint32_t> m_face_size_64;  // the size each FreeType face is set to
};

}  // namespace tesk::platform::text
