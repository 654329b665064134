/*
 * Decides whether a packaged copy can update through its feed, asking the runtime for the package
 * name first and the feed address second and stopping at the first obstacle. A query that fails
 * travels as an error; an answer that rules updates out travels as a successful FeedCheck carrying
 * the reason.
 */
#include "infrastructure/updater/app_installer_feed.hpp"

#include <cctype>

namespace tesk::infrastructure::updater {
namespace {

bool is_https_scheme(std::string_view uri) {
    const std::size_t colon = uri.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view scheme = uri.substr(0, colon);
    constexpr std::string_view kHttps = "https";
    if (scheme.size() != kHttps.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        // The cast keeps std::tolower defined for bytes above 127. "HTTPS" passes here; "http" was
        // already refused by its length.
        if (std::tolower(static_cast<unsigned char>(scheme[i])) != kHttps[i]) return false;
    }
    return true;
}

}  // namespace

Result<FeedCheck> check_app_installer_feed(platform::PackageRuntime& runtime) {
    auto name = runtime.package_name();
    if (!name) return std::unexpected(name.error());
    if (*name != "Tesk") return FeedCheck{"Unexpected package identity."};
    auto uri = runtime.app_installer_uri();
    if (!uri) return std::unexpected(uri.error());
    if (!*uri) return FeedCheck{"Tesk is not associated with an App Installer feed."};
    if (!is_https_scheme(**uri)) return FeedCheck{"Updates require an HTTPS App Installer feed."};
    return FeedCheck{};
}

}  // namespace tesk::infrastructure::updater
