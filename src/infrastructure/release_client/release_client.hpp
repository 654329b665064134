#pragma once
// The update service's client: the signed release metadata ("win32-release.json") and the
// installer of a newer release, downloaded into a staging file with progress and checked against
// the verified manifest.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "domain/result.hpp"
#include "domain/update/semantic_version.hpp"
#include "domain/update/updater.hpp"
#include "infrastructure/release_client/staged_release.hpp"
#include "infrastructure/release_verifier/release_verifier.hpp"
#include "platform/http/https_client.hpp"

namespace tesk::infrastructure::release_client {

inline constexpr std::size_t kMetadataReadLimit = 9217;  // one byte more than an envelope may have

struct ReleaseClientSettings {
    std::string base_url;  // https, no path, no trailing slash
    std::optional<std::filesystem::path> ca_file;  // else the system's trust store
    long connect_timeout_ms = 5000;
    long request_timeout_ms = 15000;
    long artifact_timeout_ms = 120000;
};

// The compiled base URL and trust store.
ReleaseClientSettings default_release_client_settings();

struct ReleaseClient {
    ReleaseClientSettings settings;
    release_verifier::VerifyingKey key;
};

Result<ReleaseClient> build_release_client(const std::array<std::uint8_t, 32>& key_bytes,
                                           ReleaseClientSettings settings = default_release_client_settings());

// nullopt when the service names the running version.
Result<std::optional<VerifiedRelease>> fetch_release_metadata(const ReleaseClient& client,
                                                              const domain::SemanticVersion& running);

// nullopt when there is no newer release; otherwise its installer, staged in `folder` and verified.
Result<std::optional<StagedRelease>> download_artifact(const ReleaseClient& client,
                                                       const domain::SemanticVersion& running,
                                                       const std::filesystem::path& folder,
                                                       const domain::UpdateProgressSink& progress);

// Whether the installer's response may be staged, judged before its first byte: only a 200, and an
// announced length (when there is one) equal to the authenticated size.
Result<void> check_artifact_head(const platform::HttpsResponseHead& head, std::uint64_t size);

}  // namespace tesk::infrastructure::release_client
