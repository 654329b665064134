#pragma once
// The end of a run once the event loop has returned: the session is saved and the window is gone,
// so nothing is left that a user could see, and the process must not linger.

#include <chrono>

namespace tesk::main {

// How long git reads still running are given to end on SIGTERM before they are killed.
inline constexpr int kReadGraceMs = 500;
// How long the teardown after the wind-down may take before the process ends without it.
inline constexpr auto kTeardownLimit = std::chrono::seconds(3);

// Interrupt and terminate end the process again at once (the window system's handlers only noted
// them), the reads still running are ended with their helpers, writes are waited for, and a guard
// ends the process with `exit_code` should the teardown that follows hang anyway.
void wind_down(int exit_code);

}  // namespace tesk::main
