#include <windows.h>

#include "platform/paths/app_data.hpp"
#include "platform/windows/wide_text.hpp"

namespace tesk::platform {

// The variable in UTF-8, read through the UTF-16 environment (getenv would give the legacy code
// page's bytes).
std::optional<std::string> process_env(std::string_view name) {
    const std::wstring wide_name = windows::widen(name);
    const DWORD size = ::GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
    if (size == 0) {
        if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    std::wstring value(size, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
    if (length == 0 || length >= size) return std::nullopt;
    value.resize(length);
    return windows::narrow(value);
}

}  // namespace tesk::platform
