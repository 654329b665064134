#pragma once
// The built programs live beside the test programs (every program goes to the build's bin folder).

#include <filesystem>
#include <system_error>

namespace tesk::testing {

inline std::filesystem::path built_program(const char* name) {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / name;
}

}  // namespace tesk::testing
