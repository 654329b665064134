#pragma once
// Between the C runtime's descriptors, which the file interfaces pass around, and the Windows file
// handles underneath them.

#include <filesystem>
#include <optional>

#include "domain/result.hpp"
#include "platform/files/unique_fd.hpp"

namespace tesk::platform::windows {

// The file handle under a descriptor; null when the descriptor is not open.
void* handle_of(int fd);

// A descriptor that owns `handle` (closing it closes the handle); `read_only` for handles opened
// without write access. The handle is closed when this fails.
Result<UniqueFd> adopt_handle(void* handle, bool read_only);

// The path of an open handle, without the "\\?\" prefix where the path does not need it.
std::optional<std::filesystem::path> handle_path(void* handle);

}  // namespace tesk::platform::windows
