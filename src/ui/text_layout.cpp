/*
 * Turns source text into measured, wrapped or truncated lines of shaped glyphs. display_text first
 * makes a line printable and maps the result's bytes back to the source; layout then shapes it
 * through the cache and takes one of three paths: cut, wrapped or whole. The measuring methods go
 * through the same two steps. Cache entries carry the frame of their last use, and end_frame has
 * to run once per frame for that age to mean anything.
 */
#include "ui/text_layout.hpp"

#include <algorithm>
#include <functional>

#include "domain/text/utf8.hpp"

namespace tesk::ui {

namespace {

constexpr int kTabColumns = 4;

bool is_control(char32_t c) { return c < 0x20 || c == 0x7f; }

}  // namespace

// A line without control bytes is returned as it is, with a map of each index to itself. Otherwise
// the result is built one code point at a time. The map has one entry more than the result has
// bytes, so an end offset can be looked up too.
std::string display_text(std::string_view line, std::vector<std::size_t>* source_of) {
    bool plain = true;
    for (unsigned char c : line)
        if (c < 0x20 || c == 0x7f) plain = false;
    if (plain) {
        if (source_of) {
            source_of->resize(line.size() + 1);
            for (std::size_t i = 0; i <= line.size(); ++i) (*source_of)[i] = i;
        }
        return std::string(line);
    }
    std::string out;
    std::size_t column = 0;
    std::size_t pos = 0;
    if (source_of) source_of->clear();
    while (pos < line.size()) {
        std::size_t start = pos;
        char32_t c = domain::text::next_code_point(line, pos);
        if (c == U'\t') {
            // column counts code points from the line start, not bytes. In "a\tb" the tab stands
            // at column 1 and becomes 4 - 1 = 3 spaces; at column 4 it would become 4.
            std::size_t spaces = kTabColumns - column % kTabColumns;
            out.append(spaces, ' ');
            column += spaces;
        } else if (is_control(c)) {
            domain::text::append_utf8(out, c == 0x7f ? char32_t{0x2421} : char32_t{0x2400} + c);
            ++column;
        } else {
            out.append(line.substr(start, pos - start));
            ++column;
        }
        // resize fills only the bytes just added, so a replacement points at its source character
        // as a whole: "a\tb" maps to 0, 1, 1, 1, 2, and the last push_back adds 3.
        if (source_of) source_of->resize(out.size(), start);
    }
    if (source_of) source_of->push_back(line.size());
    return out;
}

std::size_t TextLayouter::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::string>{}(k.text);
    h ^= std::hash<std::string>{}(k.family) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h ^= std::hash<float>{}(k.size) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h ^ static_cast<std::size_t>(k.weight);
}

// A hit renews the entry's frame stamp, which carries it through end_frame. Ownership of the line
// is shared, so a layout can go on using it after the cache has dropped it.
std::shared_ptr<const ShapedLine> TextLayouter::shape(std::string_view display, const Font& font) {
    Key key{std::string(display), font.family, font.size, static_cast<int>(font.weight)};
    auto it = m_cache.find(key);
    if (it != m_cache.end()) {
        it->second.frame = m_frame;
        return it->second.line;
    }
    auto line = std::make_shared<const ShapedLine>(m_system->shape_line(display, font));
    m_cache.emplace(std::move(key), Entry{line, m_frame});
    return line;
}

// With m_frame at 5, an entry last used in frame 4 stays and one from frame 3 goes, since 3 + 1 <
// 5.
void TextLayouter::end_frame() {
    // Keep what this frame and the previous one used; the tree is rebuilt every frame.
    std::erase_if(m_cache, [&](const auto& kv) { return kv.second.frame + 1 < m_frame; });
    ++m_frame;
}

float TextLayouter::line_height(const Font& font, float requested) {
    return requested > 0 ? requested : m_system->metrics(font).line_height();
}

TextLayout TextLayouter::layout(std::string_view text, const Font& font, const TextWrapOptions& options) {
    TextLayout out;
    FontMetrics metrics = m_system->metrics(font);
    out.line_height = options.line_height > 0 ? options.line_height : metrics.line_height();
    // The space left over by the line height is split evenly above and below the font: ascent 12,
    // descent 4 and line height 20 put the baseline at 12 + 4 / 2 = 14.
    out.ascent = metrics.ascent + (out.line_height - metrics.ascent - metrics.descent) / 2;
    bool wraps = options.wrap_width && !options.truncate;
    std::size_t line_start = 0;
    // Runs once per source line. Empty text still gives one line, and a trailing "\n" gives an
    // empty last one.
    while (true) {
        std::size_t nl = text.find('\n', line_start);
        std::size_t line_end = nl == std::string_view::npos ? text.size() : nl;
        std::size_t content_end = line_end;
        if (nl != std::string_view::npos && content_end > line_start && text[content_end - 1] == '\r') --content_end;
        std::string_view source = text.substr(line_start, content_end - line_start);
        std::vector<std::size_t> map;
        std::string disp = display_text(source, &map);
        // A replacement is never shorter than the byte it replaces, so equal sizes mean that no
        // offset has shifted. source_of then stays empty and source_start alone locates the line.
        bool identity = disp.size() == source.size();
        // Shapes one piece of the display line on its own and appends it. disp_from and disp_to
        // are byte offsets into disp; the map turns them into offsets in the whole text.
        auto push = [&](std::string_view piece, std::size_t disp_from, std::size_t disp_to) {
            TextLine line;
            line.shaped = shape(piece, font);
            line.source_start = line_start + map[disp_from];
            if (!identity) {
                line.source_of.reserve(disp_to - disp_from + 1);
                for (std::size_t i = disp_from; i <= disp_to; ++i) line.source_of.push_back(line_start + map[i]);
            }
            line.y = static_cast<float>(out.lines.size()) * out.line_height;
            line.width = line.shaped->width;
            out.lines.push_back(std::move(line));
        };
        auto full = shape(disp, font);
        if (options.truncate && options.wrap_width && full->width > *options.wrap_width) {
            std::string cut = truncate(disp, font, *options.wrap_width);
            TextLine line;
            line.shaped = shape(cut, font);
            line.source_start = line_start;
            // The kept bytes and their end take kept + 1 entries, and the ellipsis bytes all point
            // at the place of the cut. Together that is one entry per byte of the cut line plus
            // one.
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
                // Glyph positions come from the unwrapped line, so the start of the current piece
                // is subtracted to get its width so far.
                float seg_x = full->x_for_index(seg);
                bool is_space = disp[g.byte_index] == ' ';
                // Blanks never force a break, so they may hang over the limit. The last condition
                // leaves at least one cluster on a line, even when the limit is narrower than that
                // cluster.
                if (!is_space && g.x + g.advance - seg_x > limit && g.byte_index > seg) {
                    // With 10-pixel glyphs and a limit of 50, "aaa bb" overflows at the second b.
                    // last_break is 4, so "aaa" is pushed without its blank and the next piece
                    // starts at byte 4. Without a blank the break falls before the overflowing
                    // glyph.
                    std::size_t at = last_break > seg ? last_break : g.byte_index;
                    std::size_t end = at;
                    while (end > seg && disp[end - 1] == ' ') --end;
                    push(std::string_view(disp).substr(seg, end - seg), seg, end);
                    seg = at;
                    last_break = 0;
                }
                if (is_space) {
                    std::size_t next = gi + 1 < glyphs.size() ? glyphs[gi + 1].byte_index : disp.size();
                    last_break = next;
                }
            }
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

Size TextLayouter::measure(std::string_view text, const Font& font, const TextWrapOptions& options) {
    return layout(text, font, options).size;
}

float TextLayouter::min_content_width(std::string_view text, const Font& font, bool wraps) {
    if (!wraps) return measure(text, font, {}).width;
    float widest = 0;
    std::size_t pos = 0;
    // pos ends at text.size() + 1, which stops the loop after the last word. Empty pieces between
    // neighbouring separators are skipped.
    while (pos <= text.size()) {
        std::size_t end = text.find_first_of(" \n", pos);
        if (end == std::string_view::npos) end = text.size();
        if (end > pos) widest = std::max(widest, shape(display_text(text.substr(pos, end - pos)), font)->width);
        pos = end + 1;
    }
    return widest;
}

// Sums advances per cluster because a character may be drawn by several glyphs: a base of 8 and a
// mark of 0 count as one character of width 8.
float TextLayouter::widest_character(std::string_view text, const Font& font) {
    float widest = 0;
    std::size_t line_start = 0;
    while (line_start <= text.size()) {
        std::size_t nl = text.find('\n', line_start);
        if (nl == std::string_view::npos) nl = text.size();
        auto shaped = shape(display_text(text.substr(line_start, nl - line_start)), font);
        const auto& glyphs = shaped->glyphs;
        // A cluster spans every glyph of one byte index; blanks never need room of their own.
        for (std::size_t i = 0; i < glyphs.size();) {
            std::size_t j = i;
            float width = 0;
            while (j < glyphs.size() && glyphs[j].byte_index == glyphs[i].byte_index) width += glyphs[j++].advance;
            if (shaped->text[glyphs[i].byte_index] != ' ') widest = std::max(widest, width);
            i = j;
        }
        line_start = nl + 1;
    }
    return widest;
}

// Room for the ellipsis is reserved while glyphs are counted: with 10-pixel glyphs, a 10-pixel
// ellipsis and max_width 50, a text of eight glyphs keeps four. Blanks before the cut are dropped,
// and if no glyph fits the result is the ellipsis alone.
std::string TextLayouter::truncate(std::string_view text, const Font& font, float max_width) {
    std::string disp = display_text(text);
    auto full = shape(disp, font);
    if (full->width <= max_width) return disp;
    float ellipsis = shape(kEllipsis, font)->width;
    std::size_t keep = 0;
    for (const auto& g : full->glyphs) {
        if (g.x + g.advance + ellipsis > max_width) break;
        // The cluster ends where the next one starts.
        keep = g.byte_index;
        auto next = std::find_if(full->glyphs.begin(), full->glyphs.end(),
                                 [&](const ShapedGlyph& o) { return o.byte_index > g.byte_index; });
        keep = next == full->glyphs.end() ? disp.size() : next->byte_index;
    }
    std::string out = disp.substr(0, keep);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out += kEllipsis;
    return out;
}

}  // namespace tesk::ui
