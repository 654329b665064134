#pragma once
// Trimming and splitting of UTF-8 text. "Unicode white space" is the White_Space property;
// "ASCII white space" is TAB, LF, FF, CR and the blank.

#include <string_view>
#include <vector>

namespace tesk::domain::text {

bool is_unicode_whitespace(char32_t code_point);
bool is_ascii_whitespace(char byte);

// The input must be valid UTF-8 (decode it first); the views point into the input.
std::string_view trim_unicode(std::string_view utf8);
std::string_view trim_unicode_start(std::string_view utf8);
std::string_view trim_unicode_end(std::string_view utf8);
std::vector<std::string_view> split_unicode_whitespace(std::string_view utf8);

// First word (run of non-white space) of the text, empty when there is none.
std::string_view first_word(std::string_view utf8);

std::string_view trim_ascii(std::string_view bytes);

// Removes every trailing CR and LF (any number, any mix); nothing else.
std::string_view trim_trailing_line_ends(std::string_view text);

}  // namespace tesk::domain::text
