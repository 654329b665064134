/*
 * Keeps the origin URL as the raw bytes of one extended attribute, written and read through the
 * open descriptor.
 */
#include "platform/files/provenance.hpp"

#include <fmt/format.h>
#include <sys/xattr.h>

#include <cerrno>

#include "platform/files/atomic_write.hpp"

namespace tesk::platform {
namespace {

constexpr const char* kOriginAttribute = "user.xdg.origin.url";

}  // namespace

Result<void> mark_download_origin(int fd, std::string_view url) {
    // Flag 0 creates the attribute or replaces an earlier one. The size is passed along, so `url`
    // needs no terminator.
    if (::fsetxattr(fd, kOriginAttribute, url.data(), url.size(), 0) != 0) {
        return fail(fmt::format("Cannot preserve download provenance: {}", os_error_text(errno)));
    }
    return {};
}

std::string download_origin(int fd) {
    char buffer[4096];
    const ssize_t length = ::fgetxattr(fd, kOriginAttribute, buffer, sizeof buffer);
    // A missing attribute and a value longer than the buffer both give -1, and both read as no
    // origin.
    if (length <= 0) return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}

}  // namespace tesk::platform
