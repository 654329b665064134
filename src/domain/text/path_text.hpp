#pragma once
// Paths and this program's UTF-8 text. A std::filesystem::path made from a std::string reads it in
// the system's narrow encoding, which on Windows is a legacy code page, not UTF-8; these go through
// u8string, which is the same bytes on Linux and the right UTF-16 on Windows.
//
// A Windows name is UTF-16 that may hold an unpaired surrogate, which has no UTF-8 form (and makes
// path::u8string throw); a POSIX name is any bytes and always has its own.

#include <filesystem>
#include <string>
#include <string_view>

#include "domain/result.hpp"

namespace tesk::domain {

inline std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// The path's text; an unpaired surrogate becomes U+FFFD. For a name handed to another program,
// which then refuses a folder or file it cannot find instead of this program failing.
std::string path_to_utf8(const std::filesystem::path& path);

// The path's text, or "path contains invalid UTF-8 characters" when it has none: for a name that
// must come back as the same path.
Result<std::string> path_to_utf8_checked(const std::filesystem::path& path);

// UTF-16 code units to UTF-8; an unpaired surrogate becomes U+FFFD, or fails the conversion when
// `strict` (false then).
bool utf16_to_utf8(std::u16string_view units, std::string& out, bool strict);

}  // namespace tesk::domain
