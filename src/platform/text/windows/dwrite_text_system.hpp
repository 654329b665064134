#pragma once
// The layer's text system on Windows: DirectWrite lays out and shapes each line (with its own
// font fallback), Direct2D draws the glyphs into a WIC bitmap from which they are copied into the
// same glyph atlas the renderer uses on every platform.
//
// Families: "Segoe UI", "Consolas" and "Segoe MDL2 Assets" are used as named where they are
// installed; elsewhere (Wine, for one) the first installed family of a short list stands in, and
// the caption glyphs U+E921, U+E922, U+E923 and U+E8BB become the vector icons. Caret positions
// come from the layout's cluster metrics.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "domain/result.hpp"
#include "platform/text/glyph_atlas.hpp"
#include "platform/text/glyph_rasterizer.hpp"
#include "ui/text_system.hpp"

namespace tesk::platform::text {

// The installed families tried, in order, for a family the views name.
std::vector<std::wstring> family_candidates(std::string_view family);

class DWriteTextSystem final : public ui::TextSystem, public GlyphRasterizer {
public:
    static Result<std::unique_ptr<DWriteTextSystem>> create();
    ~DWriteTextSystem() override;

    ui::FontMetrics metrics(const ui::Font& font) override;
    ui::ShapedLine shape_line(std::string_view text, const ui::Font& font) override;
    std::optional<GlyphBitmap> rasterize(FaceId face, std::uint32_t glyph, float size_px, int phase) override;

    GlyphAtlas& atlas() { return m_atlas; }
    // The installed family a view's family name resolves to (for reports and tests).
    std::string resolved_family(std::string_view family);

    struct Impl;

private:
    explicit DWriteTextSystem(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
    GlyphAtlas m_atlas;
};

}  // namespace tesk::platform::text
