#include "platform/memory/free_memory.hpp"

#include <windows.h>
#include <malloc.h>

namespace tesk::platform {

void return_free_memory_to_system() {
    // The C runtime's heap gives its free blocks back to the process heap, which then releases the
    // free pages it can.
    (void)::_heapmin();
    (void)::HeapCompact(::GetProcessHeap(), 0);
}

}  // namespace tesk::platform
