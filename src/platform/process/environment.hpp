#pragma once
// An environment block that a caller builds for a child process.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tesk::platform {

class Environment {
public:
    Environment() = default;

    // A copy of this process's own environment.
    static Environment inherit();

    void set(std::string_view name, std::string_view value);
    void remove(std::string_view name);
    [[nodiscard]] const std::string* get(std::string_view name) const;

    [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& entries() const { return m_entries; }

private:
    std::vector<std::pair<std::string, std::string>> m_entries;
};

}  // namespace tesk::platform
