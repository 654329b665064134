/*
 * Keeps the variables as a flat list searched from the front; setting, removing and reading share
 * one rule for when two names match.
 */
#include "platform/process/environment.hpp"

#include <algorithm>
#include <cctype>

namespace tesk::platform {

namespace {

// Windows treats "Path" and "PATH" as one variable.
bool same_name(std::string_view a, std::string_view b) {
#ifdef _WIN32
    // The casts matter: tolower is undefined for the negative values that non-ASCII bytes have
    // where char is signed.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
#else
    return a == b;
#endif
}

}  // namespace

void Environment::set(std::string_view name, std::string_view value) {
    for (auto& [key, current] : m_entries) {
        if (same_name(key, name)) {
            // Only the value changes, so on Windows setting "PATH" over "Path" keeps the spelling
            // "Path".
            current = value;
            return;
        }
    }
    m_entries.emplace_back(std::string(name), std::string(value));
}

void Environment::remove(std::string_view name) {
    std::erase_if(m_entries, [&](const auto& entry) { return same_name(entry.first, name); });
}

const std::string* Environment::get(std::string_view name) const {
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const auto& entry) { return same_name(entry.first, name); });
    // The pointer refers into the list: adding or removing a variable can leave it dangling.
    return it == m_entries.end() ? nullptr : &it->second;
}

}  // namespace tesk::platform
