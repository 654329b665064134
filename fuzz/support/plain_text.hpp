#pragma once
// Plain, slow versions of the text rules every parser relies on, written straight from their
// definitions so that the targets compare the program's fast code against something obviously right.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tesk::fuzz {

// One decoded character, or a replacement for the bytes [start, end).
struct PlainChar {
    char32_t value = 0;
    std::size_t start = 0;
    std::size_t end = 0;
    bool replaced = false;
};

// UTF-8 decoding with one U+FFFD per maximal subpart of an ill-formed sequence: at each position the
// longest prefix of a well-formed sequence is taken; a complete one is a character, an incomplete
// one (at least one byte) is a replacement.
inline std::vector<PlainChar> plain_decode(std::string_view bytes) {
    std::vector<PlainChar> out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b0 = static_cast<std::uint8_t>(bytes[i]);
        std::size_t need = 0;
        std::uint8_t lo = 0x80;
        std::uint8_t hi = 0xBF;
        char32_t value = 0;
        if (b0 < 0x80) {
            out.push_back({b0, i, i + 1, false});
            ++i;
            continue;
        }
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            need = 1;
            value = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            need = 2;
            value = b0 & 0x0F;
            if (b0 == 0xE0) lo = 0xA0;
            if (b0 == 0xED) hi = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            need = 3;
            value = b0 & 0x07;
            if (b0 == 0xF0) lo = 0x90;
            if (b0 == 0xF4) hi = 0x8F;
        } else {
            out.push_back({0xFFFD, i, i + 1, true});
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        std::size_t got = 0;
        while (got < need && j < bytes.size()) {
            const auto b = static_cast<std::uint8_t>(bytes[j]);
            const std::uint8_t low = got == 0 ? lo : 0x80;
            const std::uint8_t high = got == 0 ? hi : 0xBF;
            if (b < low || b > high) break;
            value = (value << 6) | (b & 0x3F);
            ++j;
            ++got;
        }
        if (got == need) {
            out.push_back({value, i, j, false});
        } else {
            out.push_back({0xFFFD, i, j, true});
        }
        i = j;
    }
    return out;
}

inline void plain_append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

inline std::string plain_lossy(std::string_view bytes) {
    std::string out;
    for (const auto& c : plain_decode(bytes)) plain_append(out, c.value);
    return out;
}

inline bool plain_valid(std::string_view bytes) {
    for (const auto& c : plain_decode(bytes)) {
        if (c.replaced) return false;
    }
    return true;
}

// The White_Space property of Unicode.
inline bool plain_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Trim of valid UTF-8 text at both ends.
inline std::string plain_trim(std::string_view text) {
    const auto chars = plain_decode(text);
    std::size_t first = 0;
    std::size_t last = chars.size();
    while (first < last && plain_space(chars[first].value)) ++first;
    while (last > first && plain_space(chars[last - 1].value)) --last;
    if (first == last) return {};
    return std::string(text.substr(chars[first].start, chars[last - 1].end - chars[first].start));
}

// Words of valid UTF-8 text separated by runs of white space.
inline std::vector<std::string> plain_words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    for (const auto& c : plain_decode(text)) {
        if (plain_space(c.value)) {
            if (in_word) words.push_back(word);
            word.clear();
            in_word = false;
        } else {
            word += text.substr(c.start, c.end - c.start);
            in_word = true;
        }
    }
    if (in_word) words.push_back(word);
    return words;
}

// Lines split at LF, a CR before the LF dropped, the text after the last LF kept only when not empty.
inline std::vector<std::string> plain_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (const char c : text) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Pieces between NUL bytes (the text after the last NUL is a piece too).
inline std::vector<std::string> plain_split(std::string_view bytes, char at) {
    std::vector<std::string> pieces(1);
    for (const char c : bytes) {
        if (c == at) {
            pieces.emplace_back();
        } else {
            pieces.back().push_back(c);
        }
    }
    return pieces;
}

inline bool plain_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

inline bool plain_full_hash(std::string_view s) {
    if (s.size() != 40 && s.size() != 64) return false;
    for (const char c : s) {
        if (!plain_hex(c)) return false;
    }
    return true;
}

}  // namespace tesk::fuzz
