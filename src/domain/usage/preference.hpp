#pragma once
// The user's answer to the usage-statistics question, with what an enabled copy keeps.

#include <cstdint>
#include <optional>
#include <string>

namespace tesk::domain {

struct Preference {
    enum class Kind : std::uint8_t { Undecided = 0, Disabled = 1, Enabled = 2 };
    Kind kind = Kind::Undecided;
    // Enabled only:
    std::string id;                             // the random installation id
    std::optional<std::uint64_t> last_day;      // day number of the last successful report
    std::optional<std::string> pending_update;  // version recorded after a start that followed an update

    static Preference undecided() { return {}; }
    static Preference disabled() { return {Kind::Disabled, {}, {}, {}}; }
    static Preference enabled(std::string id, std::optional<std::uint64_t> last_day = std::nullopt,
                              std::optional<std::string> pending_update = std::nullopt) {
        return {Kind::Enabled, std::move(id), last_day, std::move(pending_update)};
    }
    bool is_enabled() const { return kind == Kind::Enabled; }
    friend bool operator==(const Preference&, const Preference&) = default;
};

}  // namespace tesk::domain
