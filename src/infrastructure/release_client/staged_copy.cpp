/*
 * Copies a staged installer to its destination and opens an installer for its start, checking the
 * bytes through the descriptor in use at each point. The path form of finalize_staged_release
 * opens the parent folder and passes on to the descriptor form, which works on a temporary file in
 * that folder and gives it the final name as its last step. The order there matters: copy, size,
 * flush, digest, origin mark, flush, close, rename. The publisher check runs only when the trust
 * holds a pin.
 */
#include "infrastructure/release_client/staged_copy.hpp"

#include <array>

#include <fmt/format.h>

#include "domain/text/path_text.hpp"
#include "platform/files/atomic_write.hpp"
#include "platform/files/exclusive_create.hpp"
#include "platform/files/provenance.hpp"
#include "platform/trust/publisher_check.hpp"

namespace tesk::infrastructure::release_client {
namespace {

// Copies at most `limit` bytes from `from` (at its current position) to `to`; the count copied.
Result<std::uint64_t> copy_bytes(int from, int to, std::uint64_t limit) {
    std::array<char, 64 * 1024> buffer{};
    std::uint64_t copied = 0;
    while (copied < limit) {
        // The last read is cut to what remains: a limit of 100000 asks for 65536 bytes and then,
        // if those all came, for 34464. A read may also return less than it was asked for, so the
        // loop goes on by the count it got.
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), limit - copied));
        auto got = platform::read_some(from, std::span<char>(buffer.data(), want));
        if (!got) return std::unexpected(got.error());
        // The end of the source is no error here; the caller compares the count with the size it
        // expects.
        if (*got == 0) break;
        if (auto written = platform::write_all(to, std::span<const char>(buffer.data(), *got)); !written) {
            return std::unexpected(written.error());
        }
        copied += *got;
    }
    return copied;
}

}  // namespace

Result<void> CopySteps::mark_download_origin(int fd, std::string_view url) const {
    return platform::mark_download_origin(fd, url);
}

const CopySteps& system_copy_steps() {
    // One shared instance that lives until the program ends, so the reference is good as a default
    // argument.
    static const CopySteps steps;
    return steps;
}

Result<void> finalize_staged_release(const StagedRelease& staged, const std::filesystem::path& destination,
                                     const CopySteps& steps) {
    const std::filesystem::path parent = destination.parent_path();
    // A bare file name is refused because it has no parent, and so is a path ending in a separator
    // because it has no file name.
    if (parent.empty() || destination.filename().empty()) return fail("Missing destination directory");
    auto folder = platform::open_directory(parent);
    if (!folder) return std::unexpected(folder.error());
    auto name = domain::path_to_utf8_checked(destination.filename());
    if (!name) return std::unexpected(name.error());
    // `folder` owns the descriptor and stays in scope for the whole call, so the borrowed number
    // remains open.
    return finalize_staged_release_into(staged, folder->get(), *name, steps);
}

Result<void> finalize_staged_release_into(const StagedRelease& staged, int folder_fd, const std::string& name,
                                          const CopySteps& steps) {
    auto temporary = platform::create_temporary_file(folder_fd);
    if (!temporary) return std::unexpected(temporary.error());
    // Every failure after the temporary file exists must leave through here; a plain return would
    // leave that file behind in the destination folder. The descriptor is closed before the name
    // is removed.
    auto failed = [&](std::string message) -> Result<void> {
        temporary->fd.reset();
        platform::remove_quietly(folder_fd, temporary->name);
        return fail(std::move(message));
    };

    const VerifiedRelease& release = staged.release();
    // The copy starts at the descriptor's current position, which earlier use may have moved.
    if (auto rewound = platform::rewind_file(staged.fd()); !rewound) return failed(rewound.error());
    // One byte more than the release may have shows a staged file that grew.
    auto copied = copy_bytes(staged.fd(), temporary->fd.get(), release.size + 1);
    if (!copied) return failed(copied.error());
    // For a release of 1000 bytes up to 1001 are copied: a shorter file gives fewer than 1000, a
    // longer one 1001, and both are refused.
    if (*copied != release.size) return failed("Staged artifact size mismatch");
    if (auto flushed = platform::flush_file(temporary->fd.get()); !flushed) return failed(flushed.error());
    // Writing left the position at the end of the copy, and the digest has to cover it from the
    // first byte.
    if (auto rewound = platform::rewind_file(temporary->fd.get()); !rewound) return failed(rewound.error());
    // The digest is taken from the copy, not the staged file, so a fault in reading or writing
    // during the copy is caught too.
    if (auto verified = verify_file_digest(release, temporary->fd.get()); !verified) return failed(verified.error());
    // A copy that cannot be marked is not delivered: the failure removes it like any other.
    if (auto marked = steps.mark_download_origin(temporary->fd.get(), staged.url()); !marked) {
        return failed(marked.error());
    }
    // Flushed a second time because the marking came after the first flush.
    if (auto flushed = platform::flush_file(temporary->fd.get()); !flushed) return failed(flushed.error());
    // Closed before the rename, so no descriptor of this function is open on the file when it gets
    // its final name.
    temporary->fd.reset();
    if (auto renamed = platform::rename_no_replace(folder_fd, temporary->name, folder_fd, name);
        !renamed) {
        // A file of that name is never replaced, and the person who chose it is told so.
        if (auto exists = platform::exists_in(folder_fd, name); exists && *exists) {
            return failed(fmt::format("{} already exists; nothing was replaced.", name));
        }
        // The rename itself decides whether the name is free; the lookup above only chooses the
        // message, so any other cause is reported as it came.
        return failed(renamed.error());
    }
    return {};
}

Result<LockedInstaller> open_verified_installer(const VerifiedRelease& release, int folder_fd, const std::string& name,
                                                const ReleaseTrust& trust) {
    auto opened = platform::open_read_only(folder_fd, name);
    if (!opened) return fail(fmt::format("Cannot lock installer: {}", opened.error()));
    // From here on the checks use the open descriptor, so renaming another file over `name` does
    // not change what they read. An early return closes it.
    if (auto verified = verify_file_digest(release, opened->get()); !verified) return std::unexpected(verified.error());
    if (const auto* pin = std::get_if<release_verifier::PublisherPin>(&trust)) {
        // The path names the file for the system's check; the open descriptor is what it reads.
        const auto folder = platform::path_of(folder_fd);
        // Without a known folder path the bare name is used.
        const std::filesystem::path path = folder ? *folder / domain::path_from_utf8(name) : domain::path_from_utf8(name);
        auto checked = verify_installer_publisher(path, opened->get(), pin->fingerprint);
        if (!checked) return std::unexpected(checked.error());
    }
    // The file was created 0600; the installer runs from this descriptor, which needs the owner's
    // execute bit where there is one.
    if (auto executable = platform::make_owner_executable(opened->get()); !executable) {
        return std::unexpected(executable.error());
    }
    // Ownership of the descriptor moves to the caller, who has to keep it open for as long as the
    // verified file is needed.
    return LockedInstaller{std::move(*opened)};
}

Result<void> verify_installer_publisher(const std::filesystem::path& path, int fd,
                                        const std::array<std::uint8_t, 32>& pin) {
    // The platform qualifier is needed: without it this function would call itself.
    return platform::verify_installer_publisher(path, fd, pin);
}

Result<void> check_staged_publisher(const StagedRelease& staged, const ReleaseTrust& trust) {
    if (const auto* pin = std::get_if<release_verifier::PublisherPin>(&trust)) {
        return verify_installer_publisher(staged.path(), staged.fd(), pin->fingerprint);
    }
    // Success here means only that no publisher is pinned, not that one was checked.
    return {};
}

}  // namespace tesk::infrastructure::release_client
