/*
 * Asks Windows for the message of an error code, converts it to UTF-8 and trims its tail, with the
 * code in hex as the fallback.
 */
#include "platform/windows/system_error.hpp"

#include <windows.h>

#include <fmt/format.h>

#include "platform/windows/wide_text.hpp"

namespace tesk::platform::windows {

std::string error_text(std::uint32_t code) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in buffer, hence
    // the cast; LocalFree releases it.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (length > 0 && buffer != nullptr) text = narrow(std::wstring_view(buffer, length));
    if (buffer != nullptr) ::LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
        text.pop_back();
    }
    if (text.empty()) return fmt::format("error 0x{:08x}", code);
    return text;
}

std::string last_error_text() { return error_text(::GetLastError()); }

}  // namespace tesk::platform::windows
