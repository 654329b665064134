// The release client over WinHTTP against the Linux HTTPS peer (support/https_peer.hpp): the
// signed metadata, the download into the staging folder and the answers that must fail it.

#include "infrastructure/release_client/release_client.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "support/https_peer.hpp"
#include "support/temp_dir.hpp"

namespace tesk::infrastructure::release_client {
namespace {

namespace fs = std::filesystem;

// Counts direct entries, not those in subfolders. The folder must exist, or the iterator throws.
std::size_t files_in(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// "0".."100" for download percents, "v" for verifying.
class Recorder {
public:
    // The callable refers back to this recorder, which therefore has to outlive the download. The
    // mutex covers events that arrive on another thread than the one reading them.
    domain::UpdateProgressSink sink() {
        return [this](domain::UpdateProgress event) {
            const std::lock_guard lock(m_mutex);
            m_events.push_back(event.kind == domain::UpdateProgress::kVerifying ? "v" : std::to_string(event.percent));
        };
    }
    std::vector<std::string> events() const {
        const std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
};

// Server behaviour is picked by name from the peer's list instead of being set up in the test, so
// a new kind of answer needs a matching server on the peer.
class WindowsReleaseClient : public ::testing::Test {
protected:
    // Done here and not in a constructor because a fatal assertion needs a void function. If it
    // fails, the test body is not run, so no test works with an empty peer.
    void SetUp() override {
        auto found = testing::https_peer_from_environment();
        ASSERT_TRUE(found) << found.error();
        peer = std::move(*found);
    }

    // One time-out is used for both the metadata and the installer request, so a short value works
    // wherever the server stalls. An unknown server name makes at() throw.
    ReleaseClient client(const std::string& server, long timeout_ms = 15000) const {
        ReleaseClientSettings settings;
        settings.base_url = peer.servers.at(server).base_url();
        settings.request_timeout_ms = timeout_ms;
        settings.artifact_timeout_ms = timeout_ms;
        auto built = build_release_client(peer.release_key, settings);
        EXPECT_TRUE(built) << built.error();
        return *built;
    }

    Result<std::optional<StagedRelease>> download(const ReleaseClient& c) {
        // Running as 0.2.13 makes the peer's 0.2.14 release count as newer.
        return download_artifact(c, *domain::parse_semantic_version("0.2.13"), staging.path(), recorder.sink());
    }

    testing::HttpsPeer peer;
    testing::TempDir staging{"release-client"};
    Recorder recorder;
};

TEST_F(WindowsReleaseClient, StagesAndVerifiesANewerRelease) {
    const ReleaseClient c = client("release");
    auto result = download(c);
    ASSERT_TRUE(result) << result.error();
    ASSERT_TRUE(result->has_value());
    const StagedRelease& staged = **result;
    EXPECT_EQ(staged.release().version.core_text(), "0.2.14");
    EXPECT_EQ(staged.url(), c.settings.base_url + "/TeskSetup-0.2.14-x64.exe");
    EXPECT_EQ(staged.path().parent_path(), staging.path());
    EXPECT_EQ(fs::file_size(staged.path()), peer.artifact_size);

    const auto events = recorder.events();
    // At least "0", "100" and "v" must be there; the entry before the last is the final percent.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), "0");
    EXPECT_EQ(events[events.size() - 2], "100");
    EXPECT_EQ(events.back(), "v");
    // Leaves out the final "v", which std::stoi cannot parse, and requires the percents to rise
    // without repeats.
    for (std::size_t i = 1; i + 1 < events.size(); ++i) EXPECT_LT(std::stoi(events[i - 1]), std::stoi(events[i]));

    // Copied because the reference to the staged release is dead once the result is replaced.
    const fs::path path = staged.path();
    result = std::optional<StagedRelease>();
    EXPECT_FALSE(fs::exists(path)) << "dropping the staged release removes its file";
}

TEST_F(WindowsReleaseClient, RunningVersionDownloadsNothing) {
    auto result = download(client("current"));
    ASSERT_TRUE(result) << result.error();
    // A success that holds no release: being up to date is not an error, and no progress is
    // reported for it.
    EXPECT_FALSE(result->has_value());
    EXPECT_TRUE(recorder.events().empty());
}

TEST_F(WindowsReleaseClient, ChunkedInstallerIsStagedByItsActualLength) {
    auto result = download(client("chunked"));
    ASSERT_TRUE(result) << result.error();
    ASSERT_TRUE(result->has_value());
    // A chunked answer declares no length, so the size on disk is compared with the one the peer
    // states for its installer.
    EXPECT_EQ(fs::file_size((*result)->path()), peer.artifact_size);
}

TEST_F(WindowsReleaseClient, AnswersThatFailLeaveNoStagingFile) {
    const std::uint64_t n = peer.artifact_size;
    struct Case {
        const char* server;
        std::string error;
        // Set where the end of the message depends on the failing system call or connection; the
        // text is then compared as a prefix.
        bool prefix_only = false;
        // Cases that leave this out wait up to 15 seconds. The two silent servers use 400 ms so
        // that the time-out they test comes quickly.
        long timeout_ms = 15000;
    };
    // The same silence gives two errors: without an answer to the metadata the request fails,
    // while a stall in the installer body counts as a failed download. A short chunked body is
    // found by counting, so its message names n and n - 1.
    for (const Case& c : {
             Case{"metadata-redirect", "Release service returned HTTP 302 Found"},
             Case{"metadata-missing", "Release service returned HTTP 404 Not Found"},
             Case{"untrusted", "Release metadata request failed: ", true},
             Case{"no-answer", "Release metadata request failed: ", true, 400},
             Case{"artifact-redirect", "Artifact service returned HTTP 301 Moved Permanently"},
             Case{"artifact-longer", "Artifact Content-Length does not match authenticated metadata"},
             Case{"artifact-truncated", "Update download or staging write failed: ", true},
             Case{"artifact-stall", "Update download or staging write failed: ", true, 400},
             Case{"artifact-chunked-short",
                  fmt::format("Release artifact size mismatch: expected {} bytes, received {}", n, n - 1)},
             Case{"artifact-flipped", "Release artifact size or digest mismatch"},
         }) {
        auto result = download(client(c.server, c.timeout_ms));
        // Fatal, because the checks below read the error, which a successful result does not have.
        // It also ends the loop, so the remaining servers are not tried.
        ASSERT_FALSE(result) << c.server;
        if (c.prefix_only) {
            EXPECT_EQ(result.error().rfind(c.error, 0), 0u) << c.server << ": " << result.error();
        } else {
            EXPECT_EQ(result.error(), c.error) << c.server;
        }
        // The cases share one staging folder, so this also shows that nothing is left from the
        // earlier ones.
        EXPECT_EQ(files_in(staging.path()), 0u) << c.server;
    }
}

}  // namespace
}  // namespace tesk::infrastructure::release_client
