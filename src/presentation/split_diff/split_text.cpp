/*
 * Prepares the text of one cell in two stages: split_line_text turns a diff line into display
 * text, then shown_cell_text cuts off the scrolled part and marks the difference. Both sides must
 * pass through the first stage before they are compared.
 */
#include "presentation/split_diff/split_text.hpp"

#include "domain/split_diff/common_affixes.hpp"
#include "domain/text/utf8.hpp"

namespace tesk::presentation::split_diff {

namespace {

constexpr std::string_view kTabBlanks = "    ";

// The byte length of the first `count` characters of `text` (all of it when it is shorter).
std::size_t bytes_of_characters(std::string_view text, std::uint64_t count) {
    std::size_t pos = 0;
    for (std::uint64_t n = 0; n < count && pos < text.size(); ++n) domain::text::next_code_point(text, pos);
    return pos;
}

}  // namespace

std::string split_line_text(std::span<const domain::DiffLine> lines, std::uint64_t index) {
    if (index >= lines.size()) return {};
    std::string_view text = lines[index].text;
    // Only one character goes, so "++x" becomes "+x".
    if (!text.empty() && (text.front() == ' ' || text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\t') out += kTabBlanks;
        else out += c;
    }
    return out;
}

ShownCellText shown_cell_text(std::string_view display, std::optional<std::string_view> other,
                              std::uint64_t column_offset) {
    const std::size_t hidden = bytes_of_characters(display, column_offset);
    // The result is a view into display, whose storage must outlive it.
    ShownCellText shown{display.substr(hidden), std::nullopt};
    if (!other) return shown;
    const domain::CommonAffixes affixes = domain::common_affixes(display, *other);
    // Offsets are shifted left by the hidden bytes and stop at 0. A difference at 6 to 8 with 3
    // bytes hidden becomes 3 to 5; with 8 hidden it is empty and dropped.
    const std::size_t start = affixes.start > hidden ? affixes.start - hidden : 0;
    const std::size_t end = affixes.end > hidden ? affixes.end - hidden : 0;
    if (start < end) shown.highlight = ByteRange{start, end};
    return shown;
}

}  // namespace tesk::presentation::split_diff
