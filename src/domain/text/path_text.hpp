#pragma once
// Paths and this program's UTF-8 text. A std::filesystem::path made from a std::string reads it in
// the system's narrow encoding, which on Windows is a legacy code page, not UTF-8; these go through
// u8string, which is the same bytes on Linux and the right UTF-16 on Windows.

#include <filesystem>
#include <string>
#include <string_view>

namespace tesk::domain {

inline std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string path_to_utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace tesk::domain
