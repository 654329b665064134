#pragma once
// How a folder is named to the user: its last component, or the whole path when it has none.

#include <filesystem>
#include <string>

#include "domain/text/utf8.hpp"

namespace tesk::presentation::app {

inline std::string folder_display_name(const std::filesystem::path& path) {
    auto name = path.filename();
    // "/a/b/" names "b"; a root such as "/" has no name and is shown whole.
    if (name.empty() && path.has_relative_path()) name = path.parent_path().filename();
    return domain::text::decode_utf8_lossy(name.empty() ? path.string() : name.string());
}

}  // namespace tesk::presentation::app
