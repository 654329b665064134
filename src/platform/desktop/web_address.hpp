#pragma once
// Which addresses the program hands to the desktop's browser: only http and https ones, since
// anything else the desktop opens could start a local program or open a local file.

#include <string_view>

namespace tesk::platform {

// An http or https address with a host part and no control characters or blanks.
bool is_web_address(std::string_view url);

}  // namespace tesk::platform
