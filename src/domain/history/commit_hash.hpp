/*
 * Compile-time character tests that do not depend on the locale; they check the form of an id, not
 * whether such a commit exists.
 */
#pragma once

#include <string_view>

namespace tesk::domain {

constexpr bool is_ascii_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Exactly 40 or 64 ASCII hexadecimal digits, either case.
constexpr bool is_full_commit_hash(std::string_view text) {
    if (text.size() != 40 && text.size() != 64) return false;
    for (const char c : text) {
        if (!is_ascii_hex_digit(c)) return false;
    }
    return true;
}

}  // namespace tesk::domain
