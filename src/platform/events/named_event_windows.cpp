#include "platform/events/named_event.hpp"

#include <windows.h>

#include "platform/windows/system_error.hpp"
#include "platform/windows/wide_text.hpp"

namespace tesk::platform {

Result<std::optional<NamedEvent>> NamedEvent::create(const std::string& name) {
    // Manual reset, not signalled, default security: only this user's processes in this session
    // can open a "Local\" name.
    windows::UniqueHandle event(::CreateEventW(nullptr, TRUE, FALSE, windows::widen(name).c_str()));
    if (!event) return fail(windows::last_error_text());
    if (::GetLastError() == ERROR_ALREADY_EXISTS) return std::optional<NamedEvent>();
    return std::optional<NamedEvent>(NamedEvent(name, std::move(event)));
}

Result<bool> NamedEvent::wait(int timeout_ms) {
    if (m_set) return true;
    const DWORD result = ::WaitForSingleObject(m_event.get(), timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms));
    if (result == WAIT_OBJECT_0) {
        m_set = true;
        return true;
    }
    if (result == WAIT_TIMEOUT) return false;
    return fail(windows::last_error_text());
}

Result<void> set_named_event(const std::string& name) {
    // Opened with the right to set it only, never created here.
    windows::UniqueHandle event(::OpenEventW(EVENT_MODIFY_STATE, FALSE, windows::widen(name).c_str()));
    if (!event) return fail(windows::last_error_text());
    if (!::SetEvent(event.get())) return fail(windows::last_error_text());
    return {};
}

}  // namespace tesk::platform
