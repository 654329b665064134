#pragma once
// A downloaded installer kept between the check and the save or install: a staging file in the
// temporary folder, created exclusively (mode 0600, no symbolic link followed), holding exactly the
// verified bytes, and removed when the StagedRelease goes away.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "domain/result.hpp"
#include "domain/update/semantic_version.hpp"
#include "domain/update/updater.hpp"
#include "infrastructure/release_verifier/release_verifier.hpp"
#include "platform/files/unique_fd.hpp"

namespace tesk::infrastructure::release_client {

using release_verifier::VerifiedRelease;

// The staging file's name: this prefix and 6 random letters and digits. The temporary folder is
// shared with every other program, so the name says whose file it is; a start removes the ones a
// killed run left there, and only those.
inline constexpr std::string_view kStagingPrefix = ".tesk-staging-";

// "TeskSetup-{major.minor.patch}-x64.exe": the download, the updates folder and the save prompt.
std::string installer_file_name(const domain::SemanticVersion& version);

// The base URL, "/" and the installer file name.
std::string artifact_url(std::string_view base_url, const domain::SemanticVersion& version);

class StagedRelease {
public:
    StagedRelease(VerifiedRelease release, std::string url, platform::UniqueFd folder, std::string name,
                  platform::UniqueFd file);
    ~StagedRelease();
    StagedRelease(StagedRelease&&) noexcept = default;
    StagedRelease& operator=(StagedRelease&&) noexcept;
    StagedRelease(const StagedRelease&) = delete;
    StagedRelease& operator=(const StagedRelease&) = delete;

    const VerifiedRelease& release() const { return m_release; }
    // Where the installer was downloaded from (the provenance mark of every copy).
    const std::string& url() const { return m_url; }
    int fd() const { return m_file.get(); }
    std::filesystem::path path() const;

private:
    void remove();
    VerifiedRelease m_release;
    std::string m_url;
    platform::UniqueFd m_folder;
    std::string m_name;
    platform::UniqueFd m_file;
    std::filesystem::path m_folder_path;
};

// Reads from the file's current position in 8192-byte blocks, at most size + 1 bytes, hashing them.
// "Release artifact size or digest mismatch" unless the count and the digest match; a read failure
// gives the system's text.
Result<void> verify_file_digest(const VerifiedRelease& release, int fd);

// Download progress: one event for each new whole percent of the announced total, never repeated
// and never going back.
class ProgressCounter {
public:
    explicit ProgressCounter(std::uint64_t total) : m_total(total) {}
    // Counts `bytes` more; the percent to report when it grew.
    std::optional<std::uint8_t> advance(std::uint64_t bytes);

private:
    std::uint64_t m_total;
    std::uint64_t m_done = 0;
    std::uint8_t m_last = 0;
};

// Writes a body into a new staging file as it arrives: at most size + 1 bytes are kept, progress
// is counted on every byte read, and the file is removed on every failure.
class StagingWriter {
public:
    StagingWriter(VerifiedRelease release, std::string url, const domain::UpdateProgressSink& progress);

    // Creates the staging file in the folder; "Cannot create update staging file: {}" on failure.
    Result<void> begin(const std::filesystem::path& folder);
    // Takes the next piece of the body. false once size + 1 bytes are kept (no more is wanted).
    Result<bool> write(std::span<const char> bytes);
    // Checks the size, reports verifying, flushes, verifies the digest and rewinds.
    Result<StagedRelease> finish();
    // Gives up: the staging file is removed.
    void abandon();
    bool begun() const { return static_cast<bool>(m_file); }

private:
    VerifiedRelease m_release;
    std::string m_url;
    const domain::UpdateProgressSink& m_progress;
    ProgressCounter m_counter;
    std::uint64_t m_copied = 0;
    platform::UniqueFd m_folder;
    std::string m_name;
    platform::UniqueFd m_file;
};

// Where the body of a download comes from: each read returns 0 at the end, or an error text.
class BodyReader {
public:
    virtual ~BodyReader() = default;
    virtual Result<std::size_t> read(std::span<char> buffer) = 0;
};

// Stages a whole body read from `reader` (for bodies that are pulled rather than pushed).
Result<StagedRelease> stage_release_artifact(const std::filesystem::path& folder, BodyReader& reader,
                                             const VerifiedRelease& release, std::string url,
                                             const domain::UpdateProgressSink& progress);

}  // namespace tesk::infrastructure::release_client
