/*
 * Fetches the release metadata over HTTPS, has it verified against the client's key, and downloads
 * the installer it describes into a staging file. download_artifact begins with
 * fetch_release_metadata, so the version and size it works with come from a verified envelope.
 * Each request hands its response to a receiver: one collects a bounded body in memory, the other
 * checks the head and passes the body to a StagingWriter. The writer is finished only after the
 * whole request succeeded and abandoned otherwise.
 */
#include "infrastructure/release_client/release_client.hpp"

#include <fmt/format.h>

#include "domain/build_settings.hpp"
#include "infrastructure/release_client/status_text.hpp"
#include "platform/http/https_client.hpp"

namespace tesk::infrastructure::release_client {
namespace {

// Keeps at most kMetadataReadLimit bytes of the metadata body.
class MetadataReceiver final : public platform::HttpsReceiver {
public:
    // Accepts any head; fetch_release_metadata judges the status when the request has returned.
    Result<void> on_head(const platform::HttpsResponseHead&) override { return {}; }
    Result<bool> on_body(std::span<const char> bytes) override {
        // Cannot wrap below zero, because the append never takes the body past the limit. With
        // 9000 bytes held and 500 arriving, 217 are kept and the answer is false.
        const std::size_t room = kMetadataReadLimit - body.size();
        body.append(bytes.data(), std::min(room, bytes.size()));
        return body.size() < kMetadataReadLimit;
    }
    std::string body;
};

// Checks the status and the announced length before the first byte is staged, then streams the
// body into the staging file.
class ArtifactReceiver final : public platform::HttpsReceiver {
public:
    // The writer and the folder are held by reference and must outlive the receiver.
    ArtifactReceiver(StagingWriter& writer, const std::filesystem::path& folder, std::uint64_t size)
        : m_writer(writer), m_folder(folder), m_size(size) {}

    Result<void> on_head(const platform::HttpsResponseHead& head) override {
        // Must come before begin(), so that a refused response never starts the staging.
        if (auto accepted = check_artifact_head(head, m_size); !accepted) return accepted;
        return m_writer.begin(m_folder);
    }
    Result<bool> on_body(std::span<const char> bytes) override { return m_writer.write(bytes); }

private:
    StagingWriter& m_writer;
    const std::filesystem::path& m_folder;
    std::uint64_t m_size;
};

}  // namespace

Result<void> check_artifact_head(const platform::HttpsResponseHead& head, std::uint64_t size) {
    if (head.status != 200) return fail(fmt::format("Artifact service returned HTTP {}", status_text(head.status)));
    // A response that announces no length passes; one that announces 999 for a size of 1000 is
    // refused.
    if (head.content_length && *head.content_length != size) {
        return fail("Artifact Content-Length does not match authenticated metadata");
    }
    return {};
}

ReleaseClientSettings default_release_client_settings() {
    // Only the base URL is set; the timeouts and the absent CA file are the struct's own defaults.
    ReleaseClientSettings settings;
    settings.base_url = std::string(domain::build_settings::kUpdateBaseUrl);
    return settings;
}

Result<ReleaseClient> build_release_client(const std::array<std::uint8_t, 32>& key_bytes,
                                           ReleaseClientSettings settings) {
    // The bytes may not form a usable key, so no client is built until they have been accepted.
    auto key = release_verifier::release_verifying_key(key_bytes);
    if (!key) return std::unexpected(key.error());
    return ReleaseClient{std::move(settings), *key};
}

Result<std::optional<VerifiedRelease>> fetch_release_metadata(const ReleaseClient& client,
                                                              const domain::SemanticVersion& running) {
    platform::HttpsRequest request;
    // The path is simply appended, which is why the base URL must not end in a slash.
    request.url = client.settings.base_url + "/win32-release.json";
    request.connect_timeout_ms = client.settings.connect_timeout_ms;
    request.timeout_ms = client.settings.request_timeout_ms;
    request.ca_file = client.settings.ca_file;
    MetadataReceiver receiver;
    auto head = platform::https_request(request, receiver);
    if (!head) {
        // The body is read only after a 200; a transfer that broke while reading it is a read error.
        if (head.error().head_accepted) return fail(head.error().text);
        return fail(fmt::format("Release metadata request failed: {}", head.error().text));
    }
    if (head->status != 200) return fail(fmt::format("Release service returned HTTP {}", status_text(head->status)));
    // A body that filled the buffer may have been cut off, so it is refused before verification:
    // 9216 bytes pass, 9217 do not.
    if (receiver.body.size() >= kMetadataReadLimit) return fail("Release metadata exceeds size limit");
    return release_verifier::verify_release_envelope(client.key, receiver.body, running);
}

Result<std::optional<StagedRelease>> download_artifact(const ReleaseClient& client,
                                                       const domain::SemanticVersion& running,
                                                       const std::filesystem::path& folder,
                                                       const domain::UpdateProgressSink& progress) {
    auto metadata = fetch_release_metadata(client, running);
    if (!metadata) return std::unexpected(metadata.error());
    // An empty optional is a success with nothing to download, distinct from the error above.
    if (!*metadata) return std::optional<StagedRelease>();
    // Refers into `metadata`, which therefore has to stay alive and unchanged until the function
    // returns.
    const VerifiedRelease& release = **metadata;
    // The sink may be empty, so it is tested before the call. Zero is reported before the request,
    // while the connection is still to be made.
    if (progress) progress({domain::UpdateProgress::kDownload, 0});

    platform::HttpsRequest request;
    request.url = artifact_url(client.settings.base_url, release.version);
    request.connect_timeout_ms = client.settings.connect_timeout_ms;
    request.timeout_ms = client.settings.artifact_timeout_ms;
    request.ca_file = client.settings.ca_file;
    StagingWriter writer(release, request.url, progress);
    ArtifactReceiver receiver(writer, folder, release.size);
    auto head = platform::https_request(request, receiver);
    if (!head) {
        writer.abandon();
        const auto& failure = head.error();
        // The receiver's own refusal, such as a wrong status or length, already says what happened
        // and is passed on without a prefix.
        if (failure.kind == platform::HttpsFailure::Kind::Receiver) return fail(failure.text);
        // Here the head had been accepted, so the failure came during the body; the last case is a
        // request that never got that far.
        if (failure.head_accepted) {
            return fail(fmt::format("Update download or staging write failed: {}", failure.text));
        }
        return fail(fmt::format("Artifact download request failed: {}", failure.text));
    }
    // Reached only after a complete transfer; a failure here still means that there is no staged
    // release.
    auto staged = writer.finish();
    if (!staged) return std::unexpected(staged.error());
    return std::optional<StagedRelease>(std::move(*staged));
}

}  // namespace tesk::infrastructure::release_client
