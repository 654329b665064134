#pragma once
// `usage.json` and `usage.lock` in the program's folder under the local application-data folder:
// the stored consent, read plainly and changed only under an exclusive lock on `usage.lock`, so
// that several running copies never interleave their changes.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "domain/result.hpp"
#include "domain/usage/preference.hpp"

namespace tesk::infrastructure::usage_store {

// Fills the buffer with random bytes; false when the source failed.
using RandomSource = std::function<bool(std::span<std::byte>)>;

class UsageStore {
public:
    // `folder` is where both files live; none when the application-data folder is unknown, which
    // makes every operation fail.
    explicit UsageStore(std::optional<std::filesystem::path> folder, RandomSource random = {},
                        std::string version = {});

    // Undecided when there is no file yet.
    Result<domain::Preference> read_usage_preference() const;
    Result<void> write_usage_preference(const domain::Preference& preference) const;
    // When the stored preference still equals the snapshot: the report of `today` was sent.
    Result<domain::Preference> mark_usage_sent(const domain::Preference& snapshot, std::uint64_t today) const;
    // When the stored preference is enabled and equals the snapshot: this version came by update.
    Result<domain::Preference> mark_usage_updated(const domain::Preference& snapshot) const;
    // Allow keeps an enabled preference and otherwise makes a new id; decline drops everything.
    Result<domain::Preference> set_usage_consent(bool allow) const;

    const std::optional<std::filesystem::path>& folder() const { return m_folder; }

private:
    Result<std::filesystem::path> directory() const;
    Result<domain::Preference> locked_update(
        const std::function<Result<domain::Preference>(domain::Preference)>& change) const;

    std::optional<std::filesystem::path> m_folder;
    RandomSource m_random;
    std::string m_version;
};

// The store in the program's own folder ("Tesk" under the local application-data folder).
UsageStore default_usage_store();

// 16 random bytes as 32 lower-case hexadecimal digits; "Random ID unavailable" when the source fails.
Result<std::string> new_installation_id(const RandomSource& random);

}  // namespace tesk::infrastructure::usage_store
