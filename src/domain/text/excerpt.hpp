#pragma once
// Text that came from somewhere the program does not trust (a server's field names and values)
// shown inside one of its own messages: never more than a short single line of it, so it cannot
// pass for the program's own sentence, reorder the text around it, or fill the window.

#include <cstddef>
#include <string>
#include <string_view>

namespace tesk::domain::text {

// The longest excerpt in code points, the "…" included.
inline constexpr std::size_t kExcerptLimit = 80;

// `text` decoded with replacement; line and paragraph breaks and tabs become a blank; every other
// control character and every bidirectional formatting character is removed; cut to `limit` code
// points, the last of them "…", when longer.
std::string untrusted_excerpt(std::string_view text, std::size_t limit = kExcerptLimit);

}  // namespace tesk::domain::text
