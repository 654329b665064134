#pragma once
// Deterministic text metrics: every character advances 0.5 × the font size (1 × for wide East
// Asian characters), ascent 0.8 ×, descent 0.2 ×, no line gap; bold is 10 % wider. Glyph ids are
// the code points. Family names do not change metrics.

#include "ui/text_system.hpp"

namespace tesk::ui::headless {

class HeadlessTextSystem final : public TextSystem {
public:
    FontMetrics metrics(const Font& font) override;
    ShapedLine shape_line(std::string_view text, const Font& font) override;
    std::size_t shape_calls() const { return m_shape_calls; }

private:
    std::size_t m_shape_calls = 0;
};

}  // namespace tesk::ui::headless
