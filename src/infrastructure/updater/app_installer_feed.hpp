#pragma once
// Whether a packaged installation can be updated through its App Installer feed.

#include <optional>
#include <string>

#include "domain/result.hpp"
#include "platform/package/package_runtime.hpp"

namespace tesk::infrastructure::updater {

// No reason: the feed is usable. A reason: updates are unavailable, shown unchanged.
struct FeedCheck {
    std::optional<std::string> unavailable_reason;
};

// The runtime is initialised by the caller. Errors are the runtime's texts.
Result<FeedCheck> check_app_installer_feed(platform::PackageRuntime& runtime);

}  // namespace tesk::infrastructure::updater
