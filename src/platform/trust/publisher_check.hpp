#pragma once
// The Authenticode check of a pinned publisher: Windows verifies the file's signature and its
// chain, and the SHA-256 of the signer's leaf certificate must be the pin.

#include <array>
#include <cstdint>
#include <filesystem>

#include "domain/result.hpp"

namespace tesk::platform {

// Checks the file at `path`, open at `fd`. The error texts are the user's: "Windows rejected the
// installer signature (0x…)", the missing-signer texts, or "Installer signer does not match the
// configured publisher". Only Windows can check a signature; elsewhere it always fails.
Result<void> verify_installer_publisher(const std::filesystem::path& path, int fd,
                                        const std::array<std::uint8_t, 32>& pin);

}  // namespace tesk::platform
