#pragma once
// The stand-in program the Windows OS-layer tests start (tests/support/programs/process_stand_in.cpp),
// built beside the test program.

#include <filesystem>
#include <string>

#include "domain/text/path_text.hpp"
#include "platform/installation/installation_record.hpp"
#include "platform/process/process.hpp"

namespace tesk::platform::testing {

inline std::filesystem::path stand_in_path() {
    return running_executable().value().parent_path() / "tesk-process-stand-in.exe";
}

inline ProcessRequest stand_in(std::vector<std::string> arguments) {
    ProcessRequest request;
    request.program = domain::path_to_utf8(stand_in_path());
    request.arguments = std::move(arguments);
    request.environment = Environment::inherit();
    return request;
}

}  // namespace tesk::platform::testing
