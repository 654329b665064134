/*
 * Closes the handle held so far, then keeps the new one if valid.
 */
#include "platform/windows/unique_handle.hpp"

#include <windows.h>

namespace tesk::platform::windows {

void UniqueHandle::reset(void* handle) {
    if (m_handle != nullptr) ::CloseHandle(m_handle);
    m_handle = valid(handle) ? handle : nullptr;
}

}  // namespace tesk::platform::windows
