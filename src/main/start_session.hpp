#pragma once
// The session step of the start: which session this run has, loaded before any window exists.

#include <chrono>
#include <optional>
#include <ostream>

#include "main/launch_options.hpp"
#include "platform/paths/app_data.hpp"
#include "presentation/app/session_slot.hpp"

namespace tesk::main {

// How old a temporary file in the session's folder must be before a start removes it.
inline constexpr std::chrono::seconds kLeftoverAge{600};

// Nothing when the run has no repository view, the session is switched off or there is no
// application-data folder. Otherwise the session file's store with its loaded state; an unreadable
// file is reported on `errors` and gives the default state, so that the next save replaces it.
// Before loading, the temporary files that killed runs left in the session's folder are removed.
std::optional<presentation::app::SessionSlot> start_session(const LaunchOptions& options,
                                                            const platform::EnvLookup& env, std::ostream& errors);

}  // namespace tesk::main
