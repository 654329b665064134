#pragma once
// Full Unicode case mapping of UTF-8 text (ICU): "ТЕМА" → "тема", "Straße" stays, "İ" → "i̇".

#include <string>
#include <string_view>

namespace tesk::platform {

// The lower-case form of the text under the root locale; invalid UTF-8 comes back with U+FFFD in
// place of each bad sequence.
std::string to_lower_full(std::string_view utf8);

}  // namespace tesk::platform
