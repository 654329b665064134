/*
 * Copies this process's environment block into an Environment, one "name=value" entry at a time,
 * converting names and values with narrow.
 */
#include "platform/process/environment.hpp"

#include <windows.h>

#include "platform/windows/wide_text.hpp"

namespace tesk::platform {

Environment Environment::inherit() {
    Environment env;
    wchar_t* block = ::GetEnvironmentStringsW();
    if (block == nullptr) return env;
    for (const wchar_t* entry = block; *entry != L'\0';) {
        const std::wstring_view text(entry);
        entry += text.size() + 1;
        // Entries like "=C:=C:\\folder" (the per-drive current folders) have no name.
        const std::size_t eq = text.find(L'=');
        // The pointer has already moved on, so skipping an entry cannot stall the loop.
        if (eq == std::wstring_view::npos || eq == 0) continue;
        env.set(windows::narrow(text.substr(0, eq)), windows::narrow(text.substr(eq + 1)));
    }
    ::FreeEnvironmentStringsW(block);
    return env;
}

}  // namespace tesk::platform
