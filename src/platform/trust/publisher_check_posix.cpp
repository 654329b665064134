#include "platform/trust/publisher_check.hpp"

namespace tesk::platform {

// A build cannot configure a pin on this system (the build settings refuse it), so this is never
// reached in use.
Result<void> verify_installer_publisher(const std::filesystem::path& /*path*/, int /*fd*/,
                                        const std::array<std::uint8_t, 32>& /*pin*/) {
    return fail("Installer publisher checks need Windows Authenticode");
}

}  // namespace tesk::platform
