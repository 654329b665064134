// The text layout as it was first written: wrapping that looks up each segment's start from the
// line's beginning, and truncation that searches every cluster's end from the first glyph. Slow on
// long texts, but plainly right; the layouter's results must stay identical to it.
#include "support/ui/text_layout_reference.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace tesk::ui::testing {

// Shapes the whole display text once and returns it untouched if it fits. Otherwise it keeps the
// leading clusters whose right edge still leaves room for the ellipsis. With glyphs 8 wide, an
// ellipsis 10 wide and a max_width of 50, the fifth glyph ends at 40 and 40 + 10 fits, the sixth
// ends at 48 and does not, so five are kept.
std::string reference_truncate(TextLayouter& layouter, std::string_view text, const Font& font, float max_width) {
    std::string disp = display_text(text);
    auto full = layouter.shape(disp, font);
    if (full->width <= max_width) return disp;
    float ellipsis = layouter.shape(kEllipsis, font)->width;
    std::size_t keep = 0;
    // If even the first glyph leaves no room, keep stays 0 and the result is the ellipsis alone,
    // which may itself be wider than max_width.
    for (const auto& g : full->glyphs) {
        if (g.x + g.advance + ellipsis > max_width) break;
        // The cluster ends where the next one starts.
        keep = g.byte_index;
        // Several glyphs can share one byte_index, so the search needs a strictly greater one;
        // taking the next glyph could cut a cluster in half. The last cluster runs to the end of
        // the string.
        auto next = std::find_if(full->glyphs.begin(), full->glyphs.end(),
                                 [&](const ShapedGlyph& o) { return o.byte_index > g.byte_index; });
        keep = next == full->glyphs.end() ? disp.size() : next->byte_index;
    }
    std::string out = disp.substr(0, keep);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out += kEllipsis;
    return out;
}

// Splits the text at newlines and sends each source line through one of three branches: cut with
// an ellipsis, wrapped, or taken whole. The loop ends only after the piece behind the last newline
// is handled, so empty text gives one empty line and "a\n" gives two lines.
TextLayout reference_layout(TextLayouter& layouter, std::string_view text, const Font& font,
                            const TextWrapOptions& options) {
    TextLayout out;
    FontMetrics metrics = layouter.system().metrics(font);
    out.line_height = options.line_height > 0 ? options.line_height : metrics.line_height();
    // Half of the spare line height goes above the text: ascent 12, descent 4 and line height 20
    // give 12 + 4 / 2 = 14.
    out.ascent = metrics.ascent + (out.line_height - metrics.ascent - metrics.descent) / 2;
    bool wraps = options.wrap_width && !options.truncate;
    std::size_t line_start = 0;
    while (true) {
        std::size_t nl = text.find('\n', line_start);
        std::size_t line_end = nl == std::string_view::npos ? text.size() : nl;
        std::size_t content_end = line_end;
        // A carriage return is dropped only in front of a newline; one at the very end of the text
        // stays. The first comparison keeps an empty line from looking at the character before it.
        if (nl != std::string_view::npos && content_end > line_start && text[content_end - 1] == '\r') --content_end;
        std::string_view source = text.substr(line_start, content_end - line_start);
        // For each display byte, map holds its offset within this source line, hence the
        // line_start added wherever it is read. It must also have an entry for the end of disp,
        // since the inclusive loops below read it.
        std::vector<std::size_t> map;
        std::string disp = display_text(source, &map);
        bool identity = disp.size() == source.size();
        // Shapes the piece on its own, so its glyph positions do not carry over from the unbroken
        // line. When display and source differ, source_of gets one entry more than the piece has
        // bytes, which gives the position after the last byte a source offset too.
        auto push = [&](std::string_view piece, std::size_t disp_from, std::size_t disp_to) {
            TextLine line;
            line.shaped = layouter.shape(piece, font);
            line.source_start = line_start + map[disp_from];
            if (!identity) {
                line.source_of.reserve(disp_to - disp_from + 1);
                for (std::size_t i = disp_from; i <= disp_to; ++i) line.source_of.push_back(line_start + map[i]);
            }
            line.y = static_cast<float>(out.lines.size()) * out.line_height;
            line.width = line.shaped->width;
            out.lines.push_back(std::move(line));
        };
        auto full = layouter.shape(disp, font);
        if (options.truncate && options.wrap_width && full->width > *options.wrap_width) {
            // disp goes through display_text a second time in there; the offsets below hold only
            // if that leaves it unchanged.
            std::string cut = reference_truncate(layouter, disp, font, *options.wrap_width);
            TextLine line;
            line.shaped = layouter.shape(cut, font);
            line.source_start = line_start;
            // The width test above is the one reference_truncate makes, so cut surely ends in the
            // ellipsis here. The ellipsis has no source of its own: its bytes all map to the place
            // of the cut, and source_of is filled even when display and source are equal.
            std::size_t kept = cut.size() - kEllipsis.size();
            for (std::size_t i = 0; i <= kept; ++i) line.source_of.push_back(line_start + map[i]);
            for (std::size_t i = 0; i < kEllipsis.size(); ++i) line.source_of.push_back(line_start + map[kept]);
            line.y = static_cast<float>(out.lines.size()) * out.line_height;
            line.width = line.shaped->width;
            out.lines.push_back(std::move(line));
            out.truncated = true;
        } else if (wraps && full->width > *options.wrap_width) {
            // Greedy breaking after blanks; a piece wider than the line breaks inside.
            float limit = *options.wrap_width;
            std::size_t seg = 0;
            std::size_t last_break = 0;  // 0: no break opportunity on this line yet
            const auto& glyphs = full->glyphs;
            for (std::size_t gi = 0; gi < glyphs.size(); ++gi) {
                const auto& g = glyphs[gi];
                // Glyph positions count from the start of the unbroken line, so the start of the
                // current piece is subtracted before comparing with the limit.
                float seg_x = full->x_for_index(seg);
                bool is_space = disp[g.byte_index] == ' ';
                // Blanks may hang over the limit, and a piece must hold at least one cluster, so a
                // limit narrower than a glyph still makes progress. With glyphs 10 wide and a
                // limit of 50, "aaa bbb" overflows at byte 5, breaks at byte 4 and pushes "aaa"
                // without its blank.
                if (!is_space && g.x + g.advance - seg_x > limit && g.byte_index > seg) {
                    std::size_t at = last_break > seg ? last_break : g.byte_index;
                    std::size_t end = at;
                    while (end > seg && disp[end - 1] == ' ') --end;
                    push(std::string_view(disp).substr(seg, end - seg), seg, end);
                    seg = at;
                    last_break = 0;
                }
                if (is_space) {
                    // In a run of blanks this moves on with each one, so the next piece starts at
                    // the first character that is not blank.
                    std::size_t next = gi + 1 < glyphs.size() ? glyphs[gi + 1].byte_index : disp.size();
                    last_break = next;
                }
            }
            // What remains after the last break is pushed even if trimming empties it: a line of
            // nothing but blanks becomes one empty line.
            std::size_t end = disp.size();
            while (end > seg && disp[end - 1] == ' ') --end;
            push(std::string_view(disp).substr(seg, end - seg), seg, end);
        } else {
            TextLine line;
            line.shaped = full;
            line.source_start = line_start;
            if (!identity)
                for (std::size_t v : map) line.source_of.push_back(line_start + v);
            line.y = static_cast<float>(out.lines.size()) * out.line_height;
            line.width = full->width;
            out.lines.push_back(std::move(line));
        }
        if (nl == std::string_view::npos) break;
        line_start = nl + 1;
    }
    float width = 0;
    for (const auto& l : out.lines) width = std::max(width, l.width);
    out.size = {width, static_cast<float>(out.lines.size()) * out.line_height};
    return out;
}

// Compares from coarse to fine and stops at the first mismatch. Equal line and glyph counts are
// settled before the loops that index both sides. Floats are compared exactly, with no tolerance,
// because the two layouts have to be identical.
std::optional<std::string> first_layout_difference(const TextLayout& got, const TextLayout& want) {
    if (got.lines.size() != want.lines.size())
        return fmt::format("{} lines, want {}", got.lines.size(), want.lines.size());
    if (got.line_height != want.line_height || got.ascent != want.ascent || got.size != want.size ||
        got.truncated != want.truncated)
        return fmt::format("box {}x{} lh {} ascent {} truncated {}, want {}x{} lh {} ascent {} truncated {}",
                           got.size.width, got.size.height, got.line_height, got.ascent, got.truncated,
                           want.size.width, want.size.height, want.line_height, want.ascent, want.truncated);
    for (std::size_t i = 0; i < got.lines.size(); ++i) {
        const TextLine& a = got.lines[i];
        const TextLine& b = want.lines[i];
        const auto where = [&](std::string_view what) { return fmt::format("line {}: {}", i, what); };
        if (a.shaped->text != b.shaped->text) return where(fmt::format("\"{}\", want \"{}\"", a.shaped->text, b.shaped->text));
        if (a.source_start != b.source_start || a.source_of != b.source_of) return where("source offsets");
        if (a.y != b.y || a.width != b.width) return where("position or width");
        if (a.shaped->glyphs.size() != b.shaped->glyphs.size()) return where("glyph count");
        for (std::size_t g = 0; g < a.shaped->glyphs.size(); ++g) {
            const ShapedGlyph& x = a.shaped->glyphs[g];
            const ShapedGlyph& y = b.shaped->glyphs[g];
            if (x.glyph_id != y.glyph_id || x.font_index != y.font_index || x.x != y.x || x.advance != y.advance ||
                x.byte_index != y.byte_index)
                return where(fmt::format("glyph {}", g));
        }
    }
    return std::nullopt;
}

}  // namespace tesk::ui::testing
