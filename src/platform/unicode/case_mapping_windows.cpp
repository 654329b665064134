#include "platform/unicode/case_mapping.hpp"

#include <windows.h>

#include "platform/windows/wide_text.hpp"

namespace tesk::platform {

std::string to_lower_full(std::string_view utf8) {
    // widen puts U+FFFD in place of each invalid sequence, as the ICU form does.
    const std::wstring wide = windows::widen(utf8);
    if (wide.empty()) return {};
    // The invariant locale with linguistic casing: the same answer on every user's system,
    // whatever their language. Windows maps one UTF-16 unit at a time, so a lower-case form that
    // is longer than its upper-case one (U+0130 to "i" and a combining dot) is not produced.
    const DWORD flags = LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING;
    const int size = static_cast<int>(wide.size());
    const int length = ::LCMapStringEx(LOCALE_NAME_INVARIANT, flags, wide.data(), size, nullptr, 0, nullptr, nullptr, 0);
    if (length <= 0) return windows::narrow(wide);
    std::wstring lower(static_cast<std::size_t>(length), L'\0');
    ::LCMapStringEx(LOCALE_NAME_INVARIANT, flags, wide.data(), size, lower.data(), length, nullptr, nullptr, 0);
    return windows::narrow(lower);
}

}  // namespace tesk::platform
