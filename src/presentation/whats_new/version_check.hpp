#pragma once
// Whether the running version is newer than a recorded one.

#include <optional>
#include <string_view>

namespace tesk::presentation::whats_new {

// `current` is newer than `saved` by semantic-version precedence, the build metadata breaking a
// tie last. Without a saved text, or with one that is no semantic version: `fallback`. A current
// text that is no semantic version is never newer.
bool is_newer_version(std::optional<std::string_view> saved, std::string_view current, bool fallback);

}  // namespace tesk::presentation::whats_new
