/*
 * Reads the installer's values from the current user's uninstall key and finds the path of the
 * running program. A missing key means no record, while a value that cannot be read only leaves
 * its own field empty.
 */
#include "platform/installation/installation_record.hpp"

#include <windows.h>

#include "platform/windows/wide_text.hpp"

namespace tesk::platform {
namespace {

constexpr const wchar_t* kRecordKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tesk.Win32_is1";

// Asks for the size in bytes first, then reads into a buffer with one spare unit. A value that
// outgrows the buffer between the two calls makes the second fail and counts as absent. For "1.2"
// the second call reports 8 bytes, which is 4 units, and 3 remain without the NUL.
std::optional<std::string> read_string(HKEY key, const wchar_t* name) {
    DWORD size = 0;
    if (::RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    if (size / sizeof(wchar_t) > kInstallationValueLimit + 1) return std::nullopt;
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    DWORD got = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (::RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, value.data(), &got) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // The size counts the terminating NUL, which RegGetValueW always writes.
    value.resize(got >= sizeof(wchar_t) ? got / sizeof(wchar_t) - 1 : 0);
    return windows::narrow(value);
}

}  // namespace

std::optional<InstallationRecord> read_installation_record(const EnvLookup& /*env*/) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kRecordKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::nullopt;
    InstallationRecord record{read_string(key, L"InstallLocation"), read_string(key, L"DisplayVersion")};
    ::RegCloseKey(key);
    return record;
}

std::optional<std::filesystem::path> running_executable() {
    std::wstring buffer(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return std::nullopt;
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        // A returned length equal to the buffer size means the path was cut off, so the buffer
        // doubles from 260 units; the last attempt is made with 33280.
        if (buffer.size() >= 32768) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace tesk::platform
