/*
 * Looks up one environment variable with getenv, telling an unset variable from an empty one.
 */
#include <cstdlib>

#include "platform/paths/app_data.hpp"

namespace tesk::platform {

std::optional<std::string> process_env(std::string_view name) {
    // The copy supplies the terminating NUL that a string_view does not promise.
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace tesk::platform
