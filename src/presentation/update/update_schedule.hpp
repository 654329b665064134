#pragma once
// The cadence of the update check and the rules on which states a check may start from.

#include <chrono>
#include <cstddef>

#include "domain/update/updater.hpp"

namespace tesk::presentation::update {

inline constexpr std::chrono::seconds kFirstCheckDelay{2};
inline constexpr std::chrono::seconds kCheckInterval{1800};
// One 0 % event, at most 100 growth events and one verifying event: nothing of one check is lost.
inline constexpr std::size_t kProgressCapacity = 102;

// Whether a check may start from this state (also the menu entry's enabled rule).
bool check_allowed(domain::UpdateState::Kind kind);
// Whether a scheduled pass starts a check from this state.
bool scheduled_check_allowed(domain::UpdateState::Kind kind);

}  // namespace tesk::presentation::update
