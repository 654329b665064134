/*
 * Finds fonts through fontconfig, opens them with FreeType, gives each face a HarfBuzz font for
 * shaping and renders single glyphs to coverage bitmaps. A FontKey leads to a family with ordered
 * candidates, a character picks the first candidate with a glyph for it, and the resulting FaceId
 * is an index into m_faces that the metrics, shaping and rasterising calls take. Families, answers
 * and opened faces are kept until the library is destroyed, so ids stay valid that long. Lookups
 * fill these caches and rasterising changes a face's size without a lock here, so calls must come
 * one at a time.
 */
#include "platform/text/font_library.hpp"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <harfbuzz/hb-ft.h>
#include <harfbuzz/hb.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fmt/format.h>

namespace tesk::platform::text {

struct FontLibrary::Face {
    std::string file;
    FT_Face ft = nullptr;
    hb_font_t* hb = nullptr;
    int units_per_em = 1000;
};

// The sorted fontconfig candidates of one family with their character sets; faces are loaded on
// first use, and the answer for each character is remembered.
struct FontLibrary::Family {
    struct Candidate {
        std::string file;
        int index = 0;
        // Borrowed from a pattern in the family's set, so it is valid only while that set lives.
        FcCharSet* charset = nullptr;
        std::optional<FaceId> face;
        bool load_failed = false;
    };
    std::vector<Candidate> candidates;
    // An empty value records that no candidate has the character, which saves repeating the whole
    // search.
    std::unordered_map<char32_t, std::optional<FaceId>> by_code_point;
    std::optional<FaceId> primary;
    FcFontSet* set = nullptr;
};

// Maps interface and code font names to fontconfig's generic families. The match is exact, so
// other names, including different capitalisation, pass through and fontconfig picks substitutes.
std::string installed_family_for(std::string_view family) {
    if (family.empty() || family == "Segoe UI" || family == "system-ui") return "sans-serif";
    if (family == "Consolas" || family == "Cascadia Mono" || family == "Courier New") return "monospace";
    return std::string(family);
}

Result<std::unique_ptr<FontLibrary>> FontLibrary::create() {
    std::unique_ptr<FontLibrary> library(new FontLibrary());
    if (FT_Init_FreeType(&library->m_freetype) != 0) return fail("FreeType could not be initialised.");
    library->m_config = FcInitLoadConfigAndFonts();
    if (library->m_config == nullptr) return fail("The fontconfig configuration could not be loaded.");
    return library;
}

// Goes from dependents to owners: HarfBuzz fonts before the FreeType faces they read, and the
// FreeType library last. The null checks also cover a library that create() gave up on halfway.
FontLibrary::~FontLibrary() {
    for (auto& [key, family] : m_families) {
        if (family->set) FcFontSetDestroy(family->set);
    }
    for (auto& face : m_faces) {
        if (face->hb) hb_font_destroy(face->hb);
        if (face->ft) FT_Done_Face(face->ft);
    }
    if (m_config) FcConfigDestroy(m_config);
    if (m_freetype) FT_Done_FreeType(m_freetype);
}

// Returns the cached family or builds it with one fontconfig sort. No font file is opened here. If
// the sort gives no set, the family is stored without candidates and face_for finds nothing in it.
FontLibrary::Family& FontLibrary::family(const FontKey& font) {
    for (auto& [key, existing] : m_families) {
        if (key == font) return *existing;
    }
    auto result = std::make_unique<Family>();
    const auto name = installed_family_for(font.family);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, font.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must precede the sort: the first applies the configured aliases and
    // rules, the second fills in properties still unset.
    FcConfigSubstitute(m_config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult status = FcResultNoMatch;
    // Trimmed: a candidate is kept only when it adds characters the earlier ones lack.
    result->set = FcFontSort(m_config, pattern, FcTrue, nullptr, &status);
    FcPatternDestroy(pattern);
    if (result->set) {
        for (int i = 0; i < result->set->nfont; ++i) {
            FcPattern* candidate = result->set->fonts[i];
            FcChar8* file = nullptr;
            int index = 0;
            FcCharSet* charset = nullptr;
            FcBool scalable = FcFalse;
            if (FcPatternGetString(candidate, FC_FILE, 0, &file) != FcResultMatch) continue;
            // A font that doesn't state whether it is scalable is kept; only an explicit false
            // drops it.
            if (FcPatternGetBool(candidate, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable) continue;
            FcPatternGetInteger(candidate, FC_INDEX, 0, &index);
            FcPatternGetCharSet(candidate, FC_CHARSET, 0, &charset);
            result->candidates.push_back({reinterpret_cast<const char*>(file), index, charset, std::nullopt, false});
        }
    }
    // The family sits behind a unique_ptr, so references handed out earlier survive growth of
    // m_families.
    m_families.emplace_back(font, std::move(result));
    return *m_families.back().second;
}

// Opens a face once per file and index, so families that share a font get the same id. A failure
// is not recorded here; face_for marks its candidate instead.
std::optional<FaceId> FontLibrary::load_face(const std::string& file, int index) {
    const auto key = fmt::format("{}#{}", file, index);
    if (auto found = m_face_by_file.find(key); found != m_face_by_file.end()) return found->second;
    auto face = std::make_unique<Face>();
    face->file = file;
    if (FT_New_Face(m_freetype, file.c_str(), index, &face->ft) != 0) return std::nullopt;
    face->units_per_em = face->ft->units_per_EM > 0 ? face->ft->units_per_EM : 1000;
    // Shaping reads the font tables with HarfBuzz's own functions in font units, independent of
    // the pixel size FreeType rasterises at; positions are scaled to the size afterwards, so one
    // shaped line serves every size and hinting cannot skew advances.
    hb_face_t* shaping_face = hb_ft_face_create_referenced(face->ft);
    face->hb = hb_font_create(shaping_face);
    hb_face_destroy(shaping_face);
    // With this scale positions come out in font units: an advance of 1024 in a face of 2048 units
    // is 8 pixels at size 16.
    hb_font_set_scale(face->hb, face->units_per_em, face->units_per_em);
    const auto id = static_cast<FaceId>(m_faces.size());
    m_faces.push_back(std::move(face));
    m_face_by_file.emplace(key, id);
    return id;
}

std::optional<FaceId> FontLibrary::face_for(const FontKey& font, char32_t code_point) {
    auto& fam = family(font);
    if (auto found = fam.by_code_point.find(code_point); found != fam.by_code_point.end()) return found->second;
    std::optional<FaceId> answer;
    for (auto& candidate : fam.candidates) {
        if (candidate.load_failed) continue;
        // The character set rules out most unsuitable candidates without opening their files; one
        // without a set has to be opened and asked.
        if (candidate.charset && !FcCharSetHasChar(candidate.charset, code_point)) continue;
        if (!candidate.face) {
            candidate.face = load_face(candidate.file, candidate.index);
            if (!candidate.face) {
                candidate.load_failed = true;
                continue;
            }
        }
        // The opened face has the last word, since glyph 0 means the character is missing even if
        // the set listed it.
        if (FT_Get_Char_Index(m_faces[*candidate.face]->ft, code_point) == 0) continue;
        answer = candidate.face;
        break;
    }
    fam.by_code_point.emplace(code_point, answer);
    return answer;
}

// Prefers the face that draws a plain 'x', then the first candidate that opens at all. The choice
// is remembered for the family.
FaceId FontLibrary::primary_face(const FontKey& font) {
    auto& fam = family(font);
    if (fam.primary) return *fam.primary;
    if (auto face = face_for(font, U'x')) {
        fam.primary = face;
    } else {
        for (auto& candidate : fam.candidates) {
            if ((fam.primary = load_face(candidate.file, candidate.index))) break;
        }
    }
    // Without any usable face the first loaded face of any family stands in; the library holds at
    // least one face once text has been drawn, and a machine without fonts draws no glyphs.
    if (!fam.primary) fam.primary = FaceId{0};
    return *fam.primary;
}

// An id out of range gives null here, and neutral values in the accessors below, so id 0 can be
// passed before any face is loaded.
FT_FaceRec_* FontLibrary::ft_face(FaceId face) const {
    return face < m_faces.size() ? m_faces[face]->ft : nullptr;
}

hb_font_t* FontLibrary::hb_font(FaceId face) const {
    return face < m_faces.size() ? m_faces[face]->hb : nullptr;
}

int FontLibrary::units_per_em(FaceId face) const {
    return face < m_faces.size() ? m_faces[face]->units_per_em : 1000;
}

std::string FontLibrary::face_file(FaceId face) const {
    return face < m_faces.size() ? m_faces[face]->file : std::string();
}

FaceMetrics FontLibrary::metrics(FaceId face, float size_px) const {
    FaceMetrics result;
    if (face >= m_faces.size()) {
        result.ascent = size_px * 0.8f;
        result.descent = size_px * 0.2f;
        return result;
    }
    const auto* ft = m_faces[face]->ft;
    const float scale = size_px / static_cast<float>(m_faces[face]->units_per_em);
    // The OS/2 typographic metrics when the face has them match what other platforms lay out.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(const_cast<FT_Face>(ft), FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with version 0xFFFF. usWinDescent counts downwards as a
    // positive number, so unlike the descender below it isn't negated.
    if (os2 && os2->version != 0xFFFF && (os2->usWinAscent + os2->usWinDescent) > 0) {
        result.ascent = static_cast<float>(os2->usWinAscent) * scale;
        result.descent = static_cast<float>(os2->usWinDescent) * scale;
        result.line_gap = 0;
    } else {
        result.ascent = static_cast<float>(ft->ascender) * scale;
        result.descent = static_cast<float>(-ft->descender) * scale;
        // The descender is negative: height 1200, ascender 900 and descender -200 leave a gap of
        // 100 units.
        result.line_gap = static_cast<float>(ft->height - ft->ascender + ft->descender) * scale;
    }
    // FreeType gives positions below the baseline as negative; the sign is turned so that down is
    // positive.
    result.underline_position = static_cast<float>(-ft->underline_position) * scale;
    result.underline_thickness = std::max(1.0f, static_cast<float>(ft->underline_thickness) * scale);
    return result;
}

// Renders one glyph, shifted right by a fraction of a pixel given by phase. A glyph without ink,
// such as a space, still returns a result, just without coverage; nullopt means no face, a zero
// size or a FreeType failure.
std::optional<GlyphBitmap> FontLibrary::rasterize(FaceId face, std::uint32_t glyph_id, float size_px, int phase) {
    FT_Face ft = ft_face(face);
    const auto size_64 = static_cast<std::uint32_t>(std::lround(size_px * 64));
    if (ft == nullptr || size_64 == 0) return std::nullopt;
    // The size is state of the FreeType face, so it is set again only when it differs from the
    // last one used. It is in 1/64 units, and at 72 dpi a point equals a pixel: 13.5 pixels become
    // 864.
    if (auto current = m_face_size_64.find(face); current == m_face_size_64.end() || current->second != size_64) {
        if (FT_Set_Char_Size(ft, 0, static_cast<FT_F26Dot6>(size_64), 72, 72) != 0) return std::nullopt;
        m_face_size_64[face] = size_64;
    }
    // Light hinting snaps only vertically, which keeps the unhinted advances the shaper used.
    if (FT_Load_Glyph(ft, glyph_id, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return std::nullopt;
    FT_GlyphSlot slot = ft->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // The shift must come before rendering, so that coverage and bitmap_left both include it.
        // Outline units are 1/64 pixel: with four phases, phase 1 would move the outline by 16, a
        // quarter pixel.
        FT_Outline_Translate(&slot->outline, static_cast<FT_Pos>(phase * 64 / kSubpixelPhases), 0);
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_LIGHT) != 0) return std::nullopt;
    const FT_Bitmap& bitmap = slot->bitmap;

    GlyphBitmap result;
    result.left = slot->bitmap_left;
    result.top = slot->bitmap_top;
    const int width = static_cast<int>(bitmap.width);
    const int height = static_cast<int>(bitmap.rows);
    if (width > 0 && height > 0 && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        result.width = width;
        result.height = height;
        result.coverage.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        // Copied row by row because FreeType's pitch may exceed the width, while coverage is
        // tightly packed. The copy is needed since the slot's bitmap is replaced by the next glyph
        // loaded.
        for (int row = 0; row < height; ++row) {
            std::memcpy(&result.coverage[static_cast<std::size_t>(row) * static_cast<std::size_t>(width)],
                        bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch, static_cast<std::size_t>(width));
        }
    }
    return result;
}

}  // namespace tesk::platform::text
