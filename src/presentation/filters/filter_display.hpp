#pragma once
// What the filters panel shows of the edit buffer: the reference line and a field with its caret.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tesk::presentation::filters {

// "All refs" without a reference; else the reference without its leading "refs/heads/", then
// "refs/remotes/", then "refs/tags/" repetitions (refs/heads/refs/tags/x shows x).
std::string reference_display(const std::optional<std::string>& reference);

// The field's text with "|" inserted at the cursor; no caret when the cursor would cut a character.
std::string text_with_caret(std::string_view text, std::uint64_t cursor);

}  // namespace tesk::presentation::filters
