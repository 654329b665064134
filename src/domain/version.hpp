#pragma once
// The program's version: the one the build is configured with.

#include <string_view>

namespace tesk::domain {

#ifndef TESK_VERSION_TEXT
#error "the build defines TESK_VERSION_TEXT from the project version"
#endif
inline constexpr std::string_view kProgramVersion = TESK_VERSION_TEXT;

}  // namespace tesk::domain
