/*
 * Makes foreign text fit for one line of a message: it is decoded first, then filtered by code
 * point, then cut, so the limit counts only what survives the filter.
 */
#include "domain/text/excerpt.hpp"

#include <vector>

#include "domain/text/utf8.hpp"

namespace tesk::domain::text {
namespace {

bool is_break(char32_t c) {
    return c == U'\n' || c == U'\r' || c == U'\t' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The marks and embeddings, overrides and isolates that change the order text is shown in.
bool is_bidirectional_format(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string untrusted_excerpt(std::string_view text, std::size_t limit) {
    const std::string decoded = decode_utf8_lossy(text);
    std::vector<char32_t> kept;
    std::size_t pos = 0;
    while (pos < decoded.size()) {
        const char32_t c = next_code_point(decoded, pos);
        // Tested before is_control, which also covers line feed and tab and would drop them,
        // joining the words on either side.
        if (is_break(c)) {
            kept.push_back(U' ');
        } else if (!is_control(c) && !is_bidirectional_format(c)) {
            kept.push_back(c);
        }
    }
    std::string out;
    const bool cut = kept.size() > limit;
    // One place is kept for the "…": at a limit of 80, 81 kept code points give 79 and the mark.
    const std::size_t count = cut ? (limit > 0 ? limit - 1 : 0) : kept.size();
    for (std::size_t i = 0; i < count; ++i) append_utf8(out, kept[i]);
    if (cut && limit > 0) out += "…";
    return out;
}

}  // namespace tesk::domain::text
