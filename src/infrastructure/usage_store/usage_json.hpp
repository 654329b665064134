#pragma once
// The JSON form of `usage.json`: "Undecided", "Disabled", or {"Enabled":{"id":…,"last_day":…,
// "pending_update":…}} written compactly in that key order.

#include <string>
#include <string_view>

#include "domain/result.hpp"
#include "domain/usage/preference.hpp"

namespace tesk::infrastructure::usage_store {

std::string write_preference_json(const domain::Preference& preference);

// Accepts what the writer writes, white space between tokens, the Enabled fields in any order with
// unknown keys skipped and the two optional ones missing, or the three fields as an array. Rejects
// duplicate keys, a missing id, a bare "Enabled", other names and trailing content.
Result<domain::Preference> read_preference_json(std::string_view text);

}  // namespace tesk::infrastructure::usage_store
