#pragma once
// Starting a program from an open descriptor of its file, so that exactly the bytes read through
// that descriptor run, whatever happens to the file's name meanwhile.

#include <string>
#include <vector>

#include "domain/result.hpp"
#include "platform/process/process.hpp"

namespace tesk::platform {

// Starts the program open at `program_fd` (execveat with AT_EMPTY_PATH) with `arguments` (the
// first is the program's own name), this process's environment, the folder open at `folder_fd` as
// its working folder and the null device as its standard streams. Does not wait. The error is the
// system's text for why it could not start.
Result<SpawnedProcess> spawn_from_descriptor(int folder_fd, int program_fd, const std::vector<std::string>& arguments);

}  // namespace tesk::platform
