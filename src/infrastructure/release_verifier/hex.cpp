#include "infrastructure/release_verifier/hex.hpp"

#include <fmt/format.h>

#include <string>

#include "domain/text/excerpt.hpp"
#include "domain/text/hex_digit.hpp"
#include "domain/text/utf8.hpp"

namespace tesk::infrastructure::release_verifier {
using domain::text::hex_digit_value;

bool is_hex_text(std::string_view text) {
    for (const char c : text) {
        if (hex_digit_value(c) < 0) return false;
    }
    return true;
}

Result<std::vector<std::uint8_t>> decode_hex_exact(std::string_view text, std::size_t expected_bytes) {
    if (text.size() % 2 != 0) return fail("Odd number of digits");
    if (text.size() != expected_bytes * 2) return fail("Invalid string length");
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (hex_digit_value(text[i]) < 0) {
            // The whole character is shown, not one byte of it, so the message stays valid UTF-8.
            std::size_t end = i;
            std::string character;
            domain::text::append_utf8(character, domain::text::next_code_point(text, end));
            return fail(
                fmt::format("Invalid character '{}' at position {}", domain::text::untrusted_excerpt(character), i));
        }
    }
    return decode_checked_hex(text);
}

std::vector<std::uint8_t> decode_checked_hex(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(hex_digit_value(text[i]) * 16 + hex_digit_value(text[i + 1])));
    }
    return bytes;
}

}  // namespace tesk::infrastructure::release_verifier
