/*
 * Stores the origin as INI text in a second stream of the same file and parses it back out. Both
 * directions turn the descriptor into a path first, because the stream is opened by name, through
 * a handle of its own that closes on return.
 */
#include "platform/files/provenance.hpp"

#include <windows.h>

#include <fmt/format.h>

#include "platform/files/windows/file_handles.hpp"
#include "platform/windows/system_error.hpp"
#include "platform/windows/unique_handle.hpp"

namespace tesk::platform {
namespace {

// The file's ":Zone.Identifier" alternate data stream.
std::optional<std::wstring> zone_stream_path(int fd) {
    // A descriptor without a usable handle, or a handle without a path, ends as nullopt: marking
    // then fails, while reading reports no origin.
    auto path = windows::handle_path(windows::handle_of(fd));
    if (!path) return std::nullopt;
    return path->native() + L":Zone.Identifier";
}

}  // namespace

Result<void> mark_download_origin(int fd, std::string_view url) {
    // The stream is opened with CREATE_ALWAYS, so marking a file again replaces the earlier mark.
    const auto stream = zone_stream_path(fd);
    if (!stream) return fail(fmt::format("Cannot preserve download provenance: {}", windows::last_error_text()));
    // A volume without alternate data streams (FAT32) refuses to create one.
    windows::UniqueHandle handle(::CreateFileW(stream->c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) return fail(fmt::format("Cannot preserve download provenance: {}", windows::last_error_text()));
    const std::string text = zone_identifier_text(url);
    DWORD written = 0;
    // The byte count is compared as well, so a short write is not taken for success.
    if (!::WriteFile(handle.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size()) {
        return fail(windows::last_error_text());
    }
    // Success is reported only after the system has been asked to write the stream out to disk.
    if (!::FlushFileBuffers(handle.get())) return fail(windows::last_error_text());
    return {};
}

std::string download_origin(int fd) {
    const auto stream = zone_stream_path(fd);
    if (!stream) return {};
    windows::UniqueHandle handle(::CreateFileW(stream->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // A file without the stream ends here, as one with no origin.
    if (!handle) return {};
    char buffer[4096];
    DWORD got = 0;
    if (!::ReadFile(handle.get(), buffer, sizeof buffer, &got, nullptr)) return {};
    // The origin is the stream's HostUrl line.
    std::string_view text(buffer, got);
    constexpr std::string_view kKey = "HostUrl=";
    const auto start = text.find(kKey);
    // The key has to open the text or follow a line feed; found in the middle of another line, it
    // yields no origin.
    if (start == std::string_view::npos || (start > 0 && text[start - 1] != '\n')) return {};
    text.remove_prefix(start + kKey.size());
    const auto end = text.find_first_of("\r\n");
    // "ZoneId=3\r\nHostUrl=x\r\n" gives "x". Without a line end, `end` is npos and substr takes
    // the rest.
    return std::string(text.substr(0, end));
}

}  // namespace tesk::platform
