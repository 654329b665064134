#pragma once
// Hexadecimal text: two digits per byte, high digit first, either letter case.

#include <cstdint>
#include <string_view>
#include <vector>

#include "domain/result.hpp"

namespace tesk::infrastructure::release_verifier {

// True when every character is 0-9, a-f or A-F (an empty text passes).
bool is_hex_text(std::string_view text);

// Decodes into exactly `expected_bytes` bytes. The length checks come first: an odd length gives
// "Odd number of digits", another even length "Invalid string length"; then a bad character gives
// "Invalid character 'c' at position n" (zero-based).
Result<std::vector<std::uint8_t>> decode_hex_exact(std::string_view text, std::size_t expected_bytes);

// Decodes text the caller has checked with is_hex_text and for even length.
std::vector<std::uint8_t> decode_checked_hex(std::string_view text);

}  // namespace tesk::infrastructure::release_verifier
