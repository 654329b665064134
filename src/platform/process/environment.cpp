#include "platform/process/environment.hpp"

#include <algorithm>

extern "C" char** environ;

namespace tesk::platform {

Environment Environment::inherit() {
    Environment env;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const std::size_t eq = text.find('=');
        if (eq == std::string_view::npos || eq == 0) continue;
        env.m_entries.emplace_back(std::string(text.substr(0, eq)), std::string(text.substr(eq + 1)));
    }
    return env;
}

void Environment::set(std::string_view name, std::string_view value) {
    for (auto& [key, current] : m_entries) {
        if (key == name) {
            current = value;
            return;
        }
    }
    m_entries.emplace_back(std::string(name), std::string(value));
}

void Environment::remove(std::string_view name) {
    std::erase_if(m_entries, [&](const auto& entry) { return entry.first == name; });
}

const std::string* Environment::get(std::string_view name) const {
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const auto& entry) { return entry.first == name; });
    return it == m_entries.end() ? nullptr : &it->second;
}

}  // namespace tesk::platform
