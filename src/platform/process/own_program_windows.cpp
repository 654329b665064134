/*
 * Reads the command line and the module path through wide Windows calls; the arguments become
 * UTF-8, while the path stays wide.
 */
#include "platform/process/own_program.hpp"

#include <windows.h>
#include <shellapi.h>

#include "platform/windows/wide_text.hpp"

namespace tesk::platform {

std::vector<std::string> program_arguments(int, char**) {
    std::vector<std::string> result;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return result;
    for (int i = 1; i < count; ++i) result.push_back(windows::narrow(wide[i]));
    // The array and its strings are one allocation, so a single call frees them all.
    LocalFree(wide);
    return result;
}

std::filesystem::path own_executable() {
    std::wstring buffer(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        // A length equal to the buffer size means the path was cut, so the buffer doubles: 260,
        // 520, up to 33280, after which the loop gives up.
        if (length < buffer.size()) return std::filesystem::path(buffer.substr(0, length));
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace tesk::platform
