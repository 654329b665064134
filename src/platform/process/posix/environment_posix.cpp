/*
 * Copies this process's environ into an Environment, entry by entry.
 */
#include "platform/process/environment.hpp"

extern "C" char** environ;

namespace tesk::platform {

Environment Environment::inherit() {
    Environment env;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const std::size_t eq = text.find('=');
        if (eq == std::string_view::npos || eq == 0) continue;
        // Only the first "=" splits, so "A=b=c" gives "A" and "b=c"; repeated names are kept as
        // they come.
        env.m_entries.emplace_back(std::string(text.substr(0, eq)), std::string(text.substr(eq + 1)));
    }
    return env;
}

}  // namespace tesk::platform
