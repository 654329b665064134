/*
 * Trims and splits text, returning views into the input instead of copies. The Unicode functions
 * walk whole characters with next_code_point and ask is_unicode_whitespace about each, going
 * backwards through whitespace_before. The ASCII and line-end functions compare single bytes,
 * which is enough because no byte of a multi-byte UTF-8 character is below 0x80.
 */
#include "domain/text/whitespace.hpp"

#include <cstdint>

#include "domain/text/utf8.hpp"

namespace tesk::domain::text {
namespace {

// Length of the white-space character that ends at `end` (exclusive), or 0.
std::size_t whitespace_before(std::string_view s, std::size_t end) {
    if (end == 0) return 0;
    // Walks back over continuation bytes to the lead byte, at most four bytes in all. For E3 80 80
    // (U+3000) start moves back two places and the result is 3.
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<std::uint8_t>(s[start]) & 0xC0) == 0x80 && end - start < 4) --start;
    std::size_t pos = start;
    const char32_t cp = next_code_point(s, pos);
    // The decoded character must end exactly at end; otherwise the bytes stepped over do not form
    // one character and nothing is trimmed.
    return pos == end && is_unicode_whitespace(cp) ? end - start : 0;
}

}  // namespace

bool is_unicode_whitespace(char32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
        case 0x85: case 0xA0: case 0x1680:
        case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            // The run of typographic spaces; the zero-width space U+200B lies just outside and
            // counts as text.
            return c >= 0x2000 && c <= 0x200A;
    }
}

bool is_ascii_whitespace(char b) {
    // Vertical tab is absent here although is_unicode_whitespace accepts it, so the two families
    // trim differently.
    return b == '\t' || b == '\n' || b == '\f' || b == '\r' || b == ' ';
}

std::string_view trim_unicode_start(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        std::size_t next = pos;
        // Decoding moves next, not pos, so the first character that is not white space stays in
        // the result.
        if (!is_unicode_whitespace(next_code_point(s, next))) break;
        pos = next;
    }
    return s.substr(pos);
}

std::string_view trim_unicode_end(std::string_view s) {
    std::size_t end = s.size();
    while (const std::size_t len = whitespace_before(s, end)) end -= len;
    return s.substr(0, end);
}

std::string_view trim_unicode(std::string_view s) { return trim_unicode_end(trim_unicode_start(s)); }

std::vector<std::string_view> split_unicode_whitespace(std::string_view s) {
    std::vector<std::string_view> words;
    std::size_t pos = 0;
    // npos means no word is open. A word opens at its first character and closes at the next white
    // space, so runs of white space never produce empty words.
    std::size_t word_start = std::string_view::npos;
    while (pos < s.size()) {
        // next_code_point moves pos past the character, so its first byte has to be remembered:
        // that is where a word starts or ends.
        const std::size_t at = pos;
        const bool space = is_unicode_whitespace(next_code_point(s, pos));
        if (space && word_start != std::string_view::npos) {
            words.push_back(s.substr(word_start, at - word_start));
            word_start = std::string_view::npos;
        } else if (!space && word_start == std::string_view::npos) {
            word_start = at;
        }
    }
    // A word that runs to the end of the text has no white space to close it.
    if (word_start != std::string_view::npos) words.push_back(s.substr(word_start));
    return words;
}

std::string_view first_word(std::string_view s) {
    const std::string_view rest = trim_unicode_start(s);
    std::size_t pos = 0;
    while (pos < rest.size()) {
        const std::size_t at = pos;
        if (is_unicode_whitespace(next_code_point(rest, pos))) return rest.substr(0, at);
    }
    return rest;
}

std::string_view trim_ascii(std::string_view s) {
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end && is_ascii_whitespace(s[begin])) ++begin;
    while (end > begin && is_ascii_whitespace(s[end - 1])) --end;
    return s.substr(begin, end - begin);
}

std::string_view trim_trailing_line_ends(std::string_view s) {
    std::size_t end = s.size();
    while (end > 0 && (s[end - 1] == '\n' || s[end - 1] == '\r')) --end;
    return s.substr(0, end);
}

}  // namespace tesk::domain::text
