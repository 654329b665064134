/*
 * Checks the length first, so the rest is exactly 6 characters: with ".tmp", ".tmpaB3x9Z" passes
 * and ".tmpaB3x9" does not.
 */
#include "platform/files/leftovers.hpp"

#include <algorithm>

namespace tesk::platform {

bool is_temporary_name(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) return false;
    return std::ranges::all_of(name.substr(prefix.size()), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

}  // namespace tesk::platform
