#pragma once
// The Windows package an installation may run as (MSIX, updated through an App Installer feed).
// Only the Windows build can be packaged; here the system runtime always reports "not packaged" and
// every other call fails. Tests drive the packaged paths with a fake runtime.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/result.hpp"

namespace tesk::platform {

// A program to start without a window and without waiting for it.
struct HiddenCommand {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    // Added to (or replacing in) the inherited environment.
    std::vector<std::pair<std::string, std::string>> environment;
    std::uint32_t creation_flags = 0;
};

// The answer of a feed's update check: 1 no updates, 2 available, 3 required, others unknown or
// error (then `extended_error` holds the code, or the text of the failure to read it).
struct FeedAvailability {
    int availability = 0;
    Result<std::uint32_t> extended_error = std::uint32_t{0};
};

class PackageRuntime {
public:
    virtual ~PackageRuntime() = default;

    // Whether this process runs with a package identity; the error is the full message.
    virtual Result<bool> query_package_identity() = 0;

    // The Windows Runtime for the calling thread (multi-threaded apartment). Errors are texts.
    virtual Result<void> initialise() = 0;
    virtual void uninitialise() = 0;

    virtual Result<std::string> package_name() = 0;
    virtual Result<std::string> package_family_name() = 0;
    // The feed's URI; nullopt when the package has no App Installer information.
    virtual Result<std::optional<std::string>> app_installer_uri() = 0;
    virtual Result<FeedAvailability> check_update_availability() = 0;

    // The system folder, as the system reports it; the caller checks it.
    virtual Result<std::filesystem::path> system_directory() = 0;
    virtual Result<void> start_hidden(const HiddenCommand& command) = 0;
};

// The runtime of this system.
std::shared_ptr<PackageRuntime> system_package_runtime();

}  // namespace tesk::platform
