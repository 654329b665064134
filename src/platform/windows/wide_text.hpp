#pragma once
// Text between this program's UTF-8 and the UTF-16 of the Windows W functions.

#include <string>
#include <string_view>

namespace tesk::platform::windows {

// UTF-8 to UTF-16; an invalid sequence becomes U+FFFD.
std::wstring widen(std::string_view utf8);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string narrow(std::wstring_view utf16);

}  // namespace tesk::platform::windows
