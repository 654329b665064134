#pragma once
// The program's version, the one place it is written in the sources (CMake checks that the
// project version agrees).

#include <string_view>

namespace tesk::domain {

inline constexpr std::string_view kVersion = "0.2.13";

}  // namespace tesk::domain
