#pragma once
// Handing memory the program freed back to the operating system. The allocator keeps freed blocks
// for reuse, so after a large list is replaced the process stays as big as its peak; this returns
// the unused pages. Slow for a large heap: call it from a background job.

namespace tesk::platform {

void return_free_memory_to_system();

}  // namespace tesk::platform
