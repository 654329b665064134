#pragma once
// Whether two full paths name the same place, compared the way the system's file names are.

#include <filesystem>

namespace tesk::platform {

// Component by component: byte for byte on Linux; on Windows ignoring letter case as its file
// systems do (the ordinal upper-case comparison), and either separator.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace tesk::platform
