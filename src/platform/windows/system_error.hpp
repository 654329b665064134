#pragma once
// The system's own text for a Windows error code.

#include <cstdint>
#include <string>

namespace tesk::platform::windows {

// The message Windows has for the code (without the trailing line break), else "error 0x…".
std::string error_text(std::uint32_t code);

// The text for GetLastError() of the calling thread; read it before any other call.
std::string last_error_text();

}  // namespace tesk::platform::windows
