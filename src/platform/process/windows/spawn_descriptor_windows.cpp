#include "platform/process/spawn_descriptor.hpp"

#include <windows.h>

#include "platform/files/exclusive_create.hpp"
#include "platform/process/windows/process_table.hpp"
#include "platform/windows/system_error.hpp"
#include "platform/windows/wide_text.hpp"

namespace tesk::platform {

// Windows starts a program by its path. The descriptor's handle shares the file with readers only,
// so while it is open nobody can write, rename or delete the file: the path names the very bytes
// that were read through it.
Result<SpawnedProcess> spawn_from_descriptor(int folder_fd, int program_fd, const std::vector<std::string>& arguments) {
    const auto program = path_of(program_fd);
    if (!program) return fail(windows::last_error_text());
    const auto folder = path_of(folder_fd);
    if (!folder) return fail(windows::last_error_text());

    ProcessRequest request;
    request.program = [&] {
        const auto text = program->u8string();
        return std::string(text.begin(), text.end());
    }();
    for (std::size_t i = 1; i < arguments.size(); ++i) request.arguments.push_back(arguments[i]);
    request.environment = Environment::inherit();
    request.working_directory = *folder;
    return spawn_process(request);
}

}  // namespace tesk::platform
