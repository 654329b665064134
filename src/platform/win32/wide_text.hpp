#pragma once
// UTF-8 to and from the UTF-16 text of Windows calls. Invalid input is replaced (U+FFFD).

#include <string>
#include <string_view>

namespace tesk::platform::win32 {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace tesk::platform::win32
