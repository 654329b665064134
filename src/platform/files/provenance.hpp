#pragma once
// The mark that tells the desktop a file was downloaded from the internet, and from where. On
// Windows it is the ":Zone.Identifier" stream; here the `user.xdg.origin.url` extended attribute.

#include <string>
#include <string_view>

#include "domain/result.hpp"

namespace tesk::platform {

// The Zone.Identifier stream's content for a file from `url` (zone 3, the internet), CR LF lines.
std::string zone_identifier_text(std::string_view url);

// Marks the open file as downloaded from `url`. A file system that keeps no user attributes fails
// with "Cannot preserve download provenance: {}" and the system's text.
Result<void> mark_download_origin(int fd, std::string_view url);

// The origin recorded on the file; empty when it has none.
std::string download_origin(int fd);

}  // namespace tesk::platform
