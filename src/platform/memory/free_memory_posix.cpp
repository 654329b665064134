#include "platform/memory/free_memory.hpp"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tesk::platform {

void return_free_memory_to_system() {
#if defined(__GLIBC__)
    // Releases the free pages of every arena, not only the top of the main heap.
    (void)::malloc_trim(0);
#endif
}

}  // namespace tesk::platform
