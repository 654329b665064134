#pragma once
// UTF-8 decoding of bytes that come from outside (git output, files, file names).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tesk::domain::text {

// Replaces every invalid sequence with U+FFFD, one replacement per maximal subpart
// (the Unicode "maximal subpart" practice, as most decoders do).
std::string decode_utf8_lossy(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

// Decodes one scalar value at `pos` of valid UTF-8 and advances `pos` past it.
char32_t next_code_point(std::string_view utf8, std::size_t& pos);

// Appends the UTF-8 encoding of a scalar value.
void append_utf8(std::string& out, char32_t code_point);

// Number of Unicode scalar values in valid UTF-8.
std::size_t count_code_points(std::string_view utf8);

}  // namespace tesk::domain::text
