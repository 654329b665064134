#pragma once
// Turning the staged installer into a real file without ever showing unverified bytes there: a
// temporary copy beside the destination is flushed, verified again, marked as downloaded from the
// internet, and only then renamed to the destination, never replacing a file. Also the opening of
// the installer right before it starts, and the optional publisher check.

#include <filesystem>
#include <string>

#include "domain/result.hpp"
#include "infrastructure/release_client/staged_release.hpp"
#include "infrastructure/release_verifier/release_verifier.hpp"
#include "platform/files/unique_fd.hpp"

namespace tesk::infrastructure::release_client {

using release_verifier::ReleaseTrust;

// The file-system steps of a copy that tests make fail; the default is the real system.
class CopySteps {
public:
    virtual ~CopySteps() = default;
    virtual Result<void> mark_download_origin(int fd, std::string_view url) const;
};
const CopySteps& system_copy_steps();

// Copies the staged installer to `destination`, which must not exist. On every failure nothing is
// left at the destination and the staged file stays as it was.
Result<void> finalize_staged_release(const StagedRelease& staged, const std::filesystem::path& destination,
                                     const CopySteps& steps = system_copy_steps());

// As above, into `name` in the folder open at `folder_fd`.
Result<void> finalize_staged_release_into(const StagedRelease& staged, int folder_fd, const std::string& name,
                                          const CopySteps& steps = system_copy_steps());

// An installer opened for reading and verified through that same descriptor, so that what runs is
// what was checked.
struct LockedInstaller {
    platform::UniqueFd fd;
};

// Opens `name` in the folder (never following a link), verifies its digest from the start, checks
// the publisher when the trust asks for it, and makes the file executable by its owner.
Result<LockedInstaller> open_verified_installer(const VerifiedRelease& release, int folder_fd, const std::string& name,
                                                const ReleaseTrust& trust);

// The Authenticode check of a pinned publisher (the OS layer's; it always fails off Windows, where
// a build cannot configure a pin).
Result<void> verify_installer_publisher(const std::filesystem::path& path, int fd,
                                        const std::array<std::uint8_t, 32>& pin);

// Nothing to do for signature-only trust; the publisher check of the staged file otherwise.
Result<void> check_staged_publisher(const StagedRelease& staged, const ReleaseTrust& trust);

}  // namespace tesk::infrastructure::release_client
