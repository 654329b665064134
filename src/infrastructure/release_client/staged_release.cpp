#include "infrastructure/release_client/staged_release.hpp"

#include <fmt/format.h>

#include <array>
#include <limits>
#include <vector>

#include "domain/text/path_text.hpp"
#include "platform/crypto/sha256.hpp"
#include "platform/files/atomic_write.hpp"
#include "platform/files/exclusive_create.hpp"

namespace tesk::infrastructure::release_client {
namespace {

constexpr std::size_t kDigestBlock = 8192;

// An empty sink is allowed, so callers can pass one when nobody listens.
void send(const domain::UpdateProgressSink& progress, domain::UpdateProgress event) {
    if (progress) progress(event);
}

}  // namespace

std::string installer_file_name(const domain::SemanticVersion& version) {
    return fmt::format("TeskSetup-{}-x64.exe", version.core_text());
}

std::string artifact_url(std::string_view base_url, const domain::SemanticVersion& version) {
    return fmt::format("{}/{}", base_url, installer_file_name(version));
}

StagedRelease::StagedRelease(VerifiedRelease release, std::string url, platform::UniqueFd folder, std::string name,
                             platform::UniqueFd file)
    : m_release(std::move(release)),
      m_url(std::move(url)),
      m_folder(std::move(folder)),
      m_name(std::move(name)),
      m_file(std::move(file)) {
    // The folder path is looked up now, while the descriptor is open. If the lookup fails,
    // m_folder_path stays empty and path() gives just the file name.
    if (auto known = platform::path_of(m_folder.get())) m_folder_path = std::move(*known);
}

StagedRelease::~StagedRelease() { remove(); }

StagedRelease& StagedRelease::operator=(StagedRelease&& other) noexcept {
    // Without this test a self-assignment would delete its own staging file.
    if (this != &other) {
        // The old file goes first: once the name and folder are overwritten, nothing could find it
        // to delete it.
        remove();
        m_release = std::move(other.m_release);
        m_url = std::move(other.m_url);
        m_folder = std::move(other.m_folder);
        m_name = std::move(other.m_name);
        m_file = std::move(other.m_file);
        m_folder_path = std::move(other.m_folder_path);
    }
    return *this;
}

void StagedRelease::remove() {
    // The file is deleted by name relative to the open folder, so this must come before the folder
    // is reset. Clearing the name afterwards makes a second call do nothing.
    if (m_folder && !m_name.empty()) platform::remove_quietly(m_folder.get(), m_name);
    m_file.reset();
    m_folder.reset();
    m_name.clear();
}

std::filesystem::path StagedRelease::path() const { return m_folder_path / domain::path_from_utf8(m_name); }

Result<void> verify_file_digest(const VerifiedRelease& release, int fd) {
    platform::Sha256 hash;
    std::array<char, kDigestBlock> block{};
    // One byte beyond the expected size is enough to notice a file that is too long without
    // reading the rest. For size 10000 the limit is 10001: a full 8192-byte block, 1808 more
    // bytes, then a read that returns 0.
    const std::uint64_t limit = release.size + 1;
    std::uint64_t count = 0;
    while (count < limit) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), limit - count));
        auto got = platform::read_some(fd, std::span<char>(block.data(), want));
        if (!got) return std::unexpected(got.error());
        if (*got == 0) break;
        hash.update(std::string_view(block.data(), *got));
        count += *got;
    }
    if (count != release.size || hash.finish() != release.sha256) return fail("Release artifact size or digest mismatch");
    return {};
}

std::optional<std::uint8_t> ProgressCounter::advance(std::uint64_t bytes) {
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    // The running count sticks at the maximum instead of wrapping, which would make the percentage
    // fall back.
    m_done = bytes > kMax - m_done ? kMax : m_done + bytes;
    // An unknown total of zero reports nothing and avoids the division below.
    if (m_total == 0) return std::nullopt;
    const std::uint64_t done = std::min(m_done, m_total);
    // done × 100 saturates instead of overflowing; done ≤ total keeps the quotient at most 100.
    const std::uint64_t product = done > kMax / 100 ? kMax : done * 100;
    const auto percent = static_cast<std::uint8_t>(std::min<std::uint64_t>(product / m_total, 100));
    // With a total of 200, 3 bytes give 1, the 4th gives 2, and the 5th gives 2 again and is not
    // reported. As m_last starts at 0, zero percent is not reported either.
    if (percent <= m_last) return std::nullopt;
    m_last = percent;
    return percent;
}

// The counter reads m_release.size, not the parameter, which has been moved from by then. The sink
// is held by reference and must outlive the writer.
StagingWriter::StagingWriter(VerifiedRelease release, std::string url, const domain::UpdateProgressSink& progress)
    : m_release(std::move(release)), m_url(std::move(url)), m_progress(progress), m_counter(m_release.size) {}

Result<void> StagingWriter::begin(const std::filesystem::path& folder) {
    auto opened = platform::open_directory(folder);
    if (!opened) return fail(fmt::format("Cannot create update staging file: {}", opened.error()));
    auto created = platform::create_temporary_file(opened->get(), platform::TemporaryUse::kScratch, kStagingPrefix);
    if (!created) return fail(fmt::format("Cannot create update staging file: {}", created.error()));
    m_folder = std::move(*opened);
    m_name = std::move(created->name);
    m_file = std::move(created->fd);
    return {};
}

Result<bool> StagingWriter::write(std::span<const char> bytes) {
    if (const auto percent = m_counter.advance(bytes.size())) {
        send(m_progress, {domain::UpdateProgress::kDownload, *percent});
    }
    // With size 10 and 8 bytes copied, a piece of 5 has room for 3: m_copied becomes 11 and the
    // result is false. The extra byte makes finish see the mismatch.
    const std::uint64_t room = m_release.size + 1 - m_copied;
    const auto kept = static_cast<std::size_t>(std::min<std::uint64_t>(room, bytes.size()));
    if (auto written = platform::write_all(m_file.get(), bytes.first(kept)); !written) {
        abandon();
        return fail(fmt::format("Update download or staging write failed: {}", written.error()));
    }
    m_copied += kept;
    return m_copied <= m_release.size;
}

Result<StagedRelease> StagingWriter::finish() {
    // Every failure in finish goes through here, so the staging file is deleted before the message
    // is returned.
    auto failed = [&](std::string message) -> Result<StagedRelease> {
        abandon();
        return fail(std::move(message));
    };
    if (m_copied != m_release.size) {
        return failed(fmt::format("Release artifact size mismatch: expected {} bytes, received {}", m_release.size,
                                  m_copied));
    }
    send(m_progress, {domain::UpdateProgress::kVerifying, 0});
    if (auto flushed = platform::flush_file(m_file.get()); !flushed) return failed(flushed.error());
    // Writing left the position at the end and the digest check reads from the current position.
    // The second rewind, after the check, gives the new owner a file that reads from its start.
    if (auto rewound = platform::rewind_file(m_file.get()); !rewound) return failed(rewound.error());
    if (auto verified = verify_file_digest(m_release, m_file.get()); !verified) return failed(verified.error());
    if (auto rewound = platform::rewind_file(m_file.get()); !rewound) return failed(rewound.error());
    // A moved-from string has no guaranteed content, so the name is cleared explicitly; a later
    // abandon then cannot delete the file that StagedRelease now owns.
    std::string name = std::move(m_name);
    m_name.clear();
    return StagedRelease(m_release, std::move(m_url), std::move(m_folder), std::move(name), std::move(m_file));
}

void StagingWriter::abandon() {
    if (m_folder && !m_name.empty()) platform::remove_quietly(m_folder.get(), m_name);
    m_name.clear();
    m_file.reset();
    m_folder.reset();
}

Result<StagedRelease> stage_release_artifact(const std::filesystem::path& folder, BodyReader& reader,
                                             const VerifiedRelease& release, std::string url,
                                             const domain::UpdateProgressSink& progress) {
    StagingWriter writer(release, std::move(url), progress);
    if (auto begun = writer.begin(folder); !begun) return std::unexpected(begun.error());
    std::vector<char> buffer(64 * 1024);
    while (true) {
        auto got = reader.read(buffer);
        if (!got) {
            // A reader error is unknown to the writer, so it is told here. When write fails it has
            // already abandoned the file itself.
            writer.abandon();
            return fail(fmt::format("Update download or staging write failed: {}", got.error()));
        }
        if (*got == 0) break;
        auto more = writer.write(std::span<const char>(buffer.data(), *got));
        if (!more) return std::unexpected(more.error());
        // Stopping early still leads to finish, which rejects the oversized body by its byte
        // count.
        if (!*more) break;
    }
    return writer.finish();
}

}  // namespace tesk::infrastructure::release_client
