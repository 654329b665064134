#pragma once
// The started programs that a caller waits for itself (spawn_process and spawn_from_descriptor):
// their process handles, kept by process id until the program has been seen to end, so that the
// id cannot name another process meanwhile.

#include "platform/process/process.hpp"

namespace tesk::platform::windows {

// Takes ownership of the process handle.
SpawnedProcess remember_process(void* process_handle);

// The handle of a remembered process; null when it is unknown (or already forgotten).
void* remembered_process(const SpawnedProcess& process);

// Closes the handle and forgets the process.
void forget_process(const SpawnedProcess& process);

}  // namespace tesk::platform::windows
