/*
 * Turns source text into positioned lines of shaped glyphs and answers width questions about it.
 * layout_shared() looks in m_layouts and on a miss has compute_layout() split the text at
 * newlines, pass each line through display_text(), shape it, and then wrap, cut or keep it. The
 * width queries share m_widths, and glyphs come from shape(), which keeps them in m_cache. All
 * three caches stamp an entry with m_frame when it is used, and end_frame() ages them once per
 * frame. Offsets travel from display bytes back to source bytes through the map that
 * display_text() fills.
 */
#include "ui/text_layout.hpp"

#include <algorithm>
#include <functional>

#include "domain/text/utf8.hpp"

namespace tesk::ui {

namespace {

constexpr int kTabColumns = 4;

bool is_control(char32_t c) { return c < 0x20 || c == 0x7f; }

constexpr std::size_t kNoGlyph = static_cast<std::size_t>(-1);

// For every byte offset b of the shaped text (and one past its end), the index of the first glyph
// in glyph order whose cluster starts at or after b, or kNoGlyph. One pass over the bytes and one
// over the glyphs, so wrapping and truncation stay linear in the text's length.
std::vector<std::size_t> first_glyph_from(const ShapedLine& shaped) {
    // Slot n + 1 takes glyph offsets beyond the text and lets the backward pass read first[b + 1]
    // at b = n. For three bytes with glyphs at offsets 0 and 2 the result is 0, 1, 1, none, none.
    const std::size_t n = shaped.text.size();
    std::vector<std::size_t> first(n + 2, kNoGlyph);
    for (std::size_t gi = 0; gi < shaped.glyphs.size(); ++gi) {
        const std::size_t at = std::min<std::size_t>(shaped.glyphs[gi].byte_index, n + 1);
        first[at] = std::min(first[at], gi);
    }
    for (std::size_t b = n + 1; b-- > 0;) first[b] = std::min(first[b], first[b + 1]);
    return first;
}

void append_bytes(std::string& key, const void* value, std::size_t size) {
    key.append(static_cast<const char*>(value), size);
}

// Everything a layout depends on, then the text.
std::string layout_key(char kind, std::string_view text, const Font& font, const TextWrapOptions& options) {
    // The numbers come first at fixed widths, and the NUL keeps the end of the family from running
    // into the text. The raw float bytes make any change of size, wrap width or line height a
    // different key.
    std::string key;
    key.reserve(text.size() + font.family.size() + 24);
    key.push_back(kind);
    key.push_back(static_cast<char>(font.weight));
    // The flag bit tells an unset wrap width from one set to 0, since both write 0 as the width
    // below.
    key.push_back(static_cast<char>((options.wrap_width ? 1 : 0) | (options.truncate ? 2 : 0)));
    append_bytes(key, &font.size, sizeof font.size);
    const float wrap = options.wrap_width.value_or(0);
    append_bytes(key, &wrap, sizeof wrap);
    append_bytes(key, &options.line_height, sizeof options.line_height);
    key.append(font.family);
    key.push_back('\0');
    key.append(text);
    return key;
}

}  // namespace

// A line without control bytes is returned unchanged with the map i to i. Otherwise each output
// byte maps to the start of the source character it came from: "a\tb" becomes "a", three spaces,
// "b", with the map 0, 1, 1, 1, 2 and a final 3 for the end.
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
            // Columns count code points, not measured widths. At column 1 a tab adds 3 spaces, at
            // column 4 it adds a full 4.
            std::size_t spaces = kTabColumns - column % kTabColumns;
            out.append(spaces, ' ');
            column += spaces;
        } else if (is_control(c)) {
            // ESC (0x1b) becomes U+241B. DEL has its own case because adding its code would give
            // U+247F.
            domain::text::append_utf8(out, c == 0x7f ? char32_t{0x2421} : char32_t{0x2400} + c);
            ++column;
        } else {
            out.append(line.substr(start, pos - start));
            ++column;
        }
        // Growing the map to the new output size gives every byte just appended the same source
        // offset.
        if (source_of) source_of->resize(out.size(), start);
    }
    if (source_of) source_of->push_back(line.size());
    return out;
}

// Mixing the running hash into each step makes the order of the fields count. A collision costs no
// more than a comparison, because Key equality checks all four fields.
std::size_t TextLayouter::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::string>{}(k.text);
    h ^= std::hash<std::string>{}(k.family) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h ^= std::hash<float>{}(k.size) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h ^ static_cast<std::size_t>(k.weight);
}

// The text must already be in display form. Callers share ownership of the line, so it stays valid
// after end_frame() drops the entry.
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

void TextLayouter::end_frame() {
    // Keep what this frame and the previous one used; the tree is rebuilt every frame.
    std::erase_if(m_cache, [&](const auto& kv) { return kv.second.frame + 1 < m_frame; });
    // With m_frame at 5, an entry last used in frame 4 stays and one from frame 3 goes. A hit in
    // m_layouts does not stamp the shaped lines inside it, so those may leave m_cache earlier; the
    // layout's own pointers keep them alive.
    std::erase_if(m_layouts, [&](const auto& kv) { return kv.second.frame + 1 < m_frame; });
    std::erase_if(m_widths, [&](const auto& kv) { return kv.second.frame + 1 < m_frame; });
    ++m_frame;
}

float TextLayouter::line_height(const Font& font, float requested) {
    return requested > 0 ? requested : m_system->metrics(font).line_height();
}

// Returns a copy of the cached layout; layout_shared() avoids copying the lines.
TextLayout TextLayouter::layout(std::string_view text, const Font& font, const TextWrapOptions& options) {
    return *layout_shared(text, font, options);
}

std::shared_ptr<const TextLayout> TextLayouter::layout_shared(std::string_view text, const Font& font,
                                                              const TextWrapOptions& options) {
    std::string key = layout_key('L', text, font, options);
    if (auto found = m_layouts.find(key); found != m_layouts.end()) {
        found->second.frame = m_frame;
        return found->second.layout;
    }
    auto laid_out = std::make_shared<const TextLayout>(compute_layout(text, font, options));
    m_layouts.emplace(std::move(key), LayoutEntry{laid_out, m_frame});
    return laid_out;
}

// Each source line is shaped whole first, and its full width decides whether it must be cut or
// wrapped. Empty text still gives one empty line, and a trailing newline gives an empty last line.
TextLayout TextLayouter::compute_layout(std::string_view text, const Font& font, const TextWrapOptions& options) {
    TextLayout out;
    FontMetrics metrics = m_system->metrics(font);
    out.line_height = options.line_height > 0 ? options.line_height : metrics.line_height();
    // Space beyond ascent and descent is split evenly above and below. With ascent 12, descent 4
    // and a line height of 20, the baseline lies 12 + 2 = 14 below the top.
    out.ascent = metrics.ascent + (out.line_height - metrics.ascent - metrics.descent) / 2;
    // Truncation wins over wrapping when both are asked for.
    bool wraps = options.wrap_width && !options.truncate;
    std::size_t line_start = 0;
    while (true) {
        std::size_t nl = text.find('\n', line_start);
        std::size_t line_end = nl == std::string_view::npos ? text.size() : nl;
        std::size_t content_end = line_end;
        // The "\r" is dropped just when a newline follows it; one at the end of the text stays and
        // is shown as a control picture. The comparison with line_start keeps an empty line from
        // looking at the byte before it.
        if (nl != std::string_view::npos && content_end > line_start && text[content_end - 1] == '\r') --content_end;
        std::string_view source = text.substr(line_start, content_end - line_start);
        std::vector<std::size_t> map;
        std::string disp = display_text(source, &map);
        // A tab gives at least one space and a control picture takes three bytes, so equal sizes
        // mean that no character moved. source_of then stays empty, and a byte's source offset is
        // source_start plus its index.
        bool identity = disp.size() == source.size();
        // The piece is shaped again instead of sliced from the full line, so its glyph positions
        // and byte indexes start at 0. The map range includes disp_to, which supplies the entry
        // one past the end.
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
            // truncate() runs display_text() again, which changes nothing because disp has no
            // control characters left. The full line is too wide here, so the result does end in
            // the ellipsis that is subtracted below.
            std::string cut = truncate(disp, font, *options.wrap_width);
            TextLine line;
            line.shaped = shape(cut, font);
            line.source_start = line_start;
            std::size_t kept = cut.size() - kEllipsis.size();
            for (std::size_t i = 0; i <= kept; ++i) line.source_of.push_back(line_start + map[i]);
            // The ellipsis has no source bytes, so all its offsets point at the cut. This needs
            // source_of even when the display text equals the source.
            for (std::size_t i = 0; i < kEllipsis.size(); ++i) line.source_of.push_back(line_start + map[kept]);
            line.y = static_cast<float>(out.lines.size()) * out.line_height;
            line.width = line.shaped->width;
            out.lines.push_back(std::move(line));
            out.truncated = true;
        } else if (wraps && full->width > *options.wrap_width) {
            // Greedy breaking after blanks; a piece wider than the line breaks inside.
            float limit = *options.wrap_width;
            // With a limit of 50 and glyphs 10 wide, "aaa bbb cc" overflows at the second "b"
            // (60). The line breaks at byte 4, the blank is trimmed and "aaa" is pushed; "bbb" and
            // "cc" follow in the same way.
            std::size_t seg = 0;
            std::size_t last_break = 0;  // 0: no break opportunity on this line yet
            const auto& glyphs = full->glyphs;
            const std::vector<std::size_t> first_glyph = first_glyph_from(*full);
            // Gives the pen position of the first glyph at or after the byte, or the full width
            // when none follows.
            auto x_at = [&](std::size_t byte) {
                const std::size_t gi = first_glyph[std::min(byte, first_glyph.size() - 1)];
                return gi == kNoGlyph ? full->width : glyphs[gi].x;
            };
            for (std::size_t gi = 0; gi < glyphs.size(); ++gi) {
                const auto& g = glyphs[gi];
                float seg_x = x_at(seg);
                bool is_space = disp[g.byte_index] == ' ';
                // Blanks never start a new line; they may hang past the limit and are trimmed from
                // the piece. Requiring a glyph beyond seg leaves at least one cluster on each
                // line, so even a limit of 0 moves forward.
                if (!is_space && g.x + g.advance - seg_x > limit && g.byte_index > seg) {
                    std::size_t at = last_break > seg ? last_break : g.byte_index;
                    std::size_t end = at;
                    while (end > seg && disp[end - 1] == ' ') --end;
                    push(std::string_view(disp).substr(seg, end - seg), seg, end);
                    seg = at;
                    last_break = 0;
                }
                if (is_space) {
                    // The break lies after the blank. In a run of blanks each one moves it on, so
                    // the next line starts at the word.
                    std::size_t next = gi + 1 < glyphs.size() ? glyphs[gi + 1].byte_index : disp.size();
                    last_break = next;
                }
            }
            std::size_t end = disp.size();
            while (end > seg && disp[end - 1] == ' ') --end;
            push(std::string_view(disp).substr(seg, end - seg), seg, end);
        } else {
            TextLine line;
            // The line fits or may not wrap, so the full shape is shared without shaping again.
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
    // The width is that of the widest line, not the wrap width.
    out.size = {width, static_cast<float>(out.lines.size()) * out.line_height};
    return out;
}

Size TextLayouter::measure(std::string_view text, const Font& font, const TextWrapOptions& options) {
    return layout_shared(text, font, options)->size;
}

float TextLayouter::min_content_width(std::string_view text, const Font& font, bool wraps) {
    // With default options the text breaks at newlines alone, so this is the width of its widest
    // line.
    if (!wraps) return measure(text, font, {}).width;
    return cached_width('M', text, font, &TextLayouter::compute_min_content_width);
}

float TextLayouter::cached_width(char kind, std::string_view text, const Font& font,
                                 float (TextLayouter::*compute)(std::string_view, const Font&)) {
    // Both width queries store into m_widths, and the kind letter keeps their results for the same
    // text and font apart.
    std::string key = layout_key(kind, text, font, {});
    if (auto found = m_widths.find(key); found != m_widths.end()) {
        found->second.frame = m_frame;
        return found->second.width;
    }
    const float width = (this->*compute)(text, font);
    m_widths.emplace(std::move(key), WidthEntry{width, m_frame});
    return width;
}

// Pieces between blanks and newlines are shaped one by one, so "to the moon" gives the widest of
// its three words. Empty text gives 0.
float TextLayouter::compute_min_content_width(std::string_view text, const Font& font) {
    float widest = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find_first_of(" \n", pos);
        if (end == std::string_view::npos) end = text.size();
        if (end > pos) widest = std::max(widest, shape(display_text(text.substr(pos, end - pos)), font)->width);
        pos = end + 1;
    }
    return widest;
}

float TextLayouter::widest_character(std::string_view text, const Font& font) {
    return cached_width('W', text, font, &TextLayouter::compute_widest_character);
}

// Each line is shaped once and its glyph advances are summed per cluster, so a base letter of 8
// with a mark of 0 counts as 8.
float TextLayouter::compute_widest_character(std::string_view text, const Font& font) {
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

// The result is display text, not source text; a newline passed in becomes a control picture. With
// glyphs and ellipsis 10 wide and a maximum of 45, "abcdef" keeps "abc", as "d" would reach 50. If
// not even the first cluster fits, the ellipsis stands alone.
std::string TextLayouter::truncate(std::string_view text, const Font& font, float max_width) {
    std::string disp = display_text(text);
    auto full = shape(disp, font);
    if (full->width <= max_width) return disp;
    float ellipsis = shape(kEllipsis, font)->width;
    std::size_t keep = 0;
    const std::vector<std::size_t> first_glyph = first_glyph_from(*full);
    for (const auto& g : full->glyphs) {
        if (g.x + g.advance + ellipsis > max_width) break;
        // The cluster ends where the next one starts: the first glyph of a later cluster.
        const std::size_t next = first_glyph[std::min<std::size_t>(g.byte_index + 1, first_glyph.size() - 1)];
        keep = next == kNoGlyph ? disp.size() : full->glyphs[next].byte_index;
    }
    // Blanks before the cut are removed so that the ellipsis touches the last word.
    std::string out = disp.substr(0, keep);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out += kEllipsis;
    return out;
}

}  // namespace tesk::ui
