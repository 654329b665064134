/*
 * Takes the arguments from argv and the executable's path from the /proc link.
 */
#include "platform/process/own_program.hpp"

#include <system_error>

namespace tesk::platform {

std::vector<std::string> program_arguments(int argc, char** argv) {
    // With argc 0 there is no program name to skip, and the range stays empty.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::filesystem::path own_executable() {
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self;
}

}  // namespace tesk::platform
