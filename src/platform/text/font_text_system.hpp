#pragma once
// The layer's text system on the installed fonts: fontconfig families with per-character
// fallback, HarfBuzz shaping, and the FreeType glyph atlas the renderer draws from.

#include <memory>

#include "domain/result.hpp"
#include "platform/text/font_library.hpp"
#include "platform/text/glyph_atlas.hpp"
#include "platform/text/shaper.hpp"
#include "ui/text_system.hpp"

namespace tesk::platform::text {

FontKey font_key(const ui::Font& font);

class FontTextSystem final : public ui::TextSystem {
public:
    static Result<std::unique_ptr<FontTextSystem>> create();

    ui::FontMetrics metrics(const ui::Font& font) override;
    ui::ShapedLine shape_line(std::string_view text, const ui::Font& font) override;

    GlyphAtlas& atlas() { return m_atlas; }
    FontLibrary& fonts() { return *m_fonts; }

private:
    explicit FontTextSystem(std::unique_ptr<FontLibrary> fonts);
    std::unique_ptr<FontLibrary> m_fonts;
    Shaper m_shaper;
    GlyphAtlas m_atlas;
};

}  // namespace tesk::platform::text
