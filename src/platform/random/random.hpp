#pragma once
// Random bytes from the operating system's generator.

#include <cstddef>
#include <span>
#include <string>

namespace tesk::platform {

// Fills the buffer with unpredictable bytes. Never fails once the library has initialised.
void random_bytes(std::span<std::byte> buffer);

// `count` characters drawn uniformly from A-Z, a-z and 0-9 (temporary file names).
std::string random_alphanumerics(std::size_t count);

}  // namespace tesk::platform
