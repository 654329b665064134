// The installer download: the response head is accepted only with status 200 and an announced
// length (when there is one) equal to the authenticated size, and its status is shown as the code
// and its phrase; the body, fed in arbitrary pieces, is staged exactly when its bytes have the
// authenticated size and digest, the staging file never holds more than one byte beyond the size,
// the progress percents only grow, and a failure leaves no file behind. The input is four bytes of
// settings (status, announced length, size and digest), then the body.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "infrastructure/release_client/release_client.hpp"
#include "infrastructure/release_client/staged_release.hpp"
#include "infrastructure/release_client/status_text.hpp"
#include "platform/crypto/sha256.hpp"
#include "support/check.hpp"
#include "support/cuts.hpp"
#include "support/scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;
namespace rc = tesk::infrastructure::release_client;

// One folder for the whole run, in memory when the system has such a folder (staging flushes).
// The sizes of the files in the folder.
std::vector<std::uint64_t> staged_sizes(const fs::path& folder) {
    std::vector<std::uint64_t> sizes;
    for (const auto& entry : fs::directory_iterator(folder)) sizes.push_back(fs::file_size(entry.path()));
    return sizes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::string_view body(reinterpret_cast<const char*>(data) + 4, size - 4);

    // Byte 0: 200 when even, else some other code (also outside the registry).
    const long status = (data[0] & 1) == 0 ? 200 : static_cast<long>(data[0]) * 3 - 50;
    // Byte 1: no announced length, the body's, or the body's off by a little.
    tesk::platform::HttpsResponseHead head{status, std::nullopt};
    if ((data[1] & 3) == 1) head.content_length = body.size();
    if ((data[1] & 3) >= 2) head.content_length = body.size() + (data[1] >> 2) - 32;
    // Byte 2: the authenticated size, the body's or off by a little; byte 3: a digest bit flipped.
    rc::VerifiedRelease release;
    release.size = (data[2] & 1) == 0 ? body.size() : body.size() + (data[2] >> 1) - 64;
    if (release.size > body.size() + 200) release.size = 0;
    release.sha256 = tesk::platform::sha256(body);
    if ((data[3] & 1) != 0) release.sha256[(data[3] >> 1) % 32] ^= static_cast<std::uint8_t>(1u << (data[3] % 8));

    const std::string text = rc::status_text(status);
    const std::string_view phrase = rc::reason_phrase(status);
    FUZZ_CHECK(text == std::to_string(status) + " " + (phrase.empty() ? "<unknown status code>" : std::string(phrase)));
    FUZZ_CHECK(status != 200 || text == "200 OK");

    const auto accepted = rc::check_artifact_head(head, release.size);
    const bool head_ok = status == 200 && (!head.content_length || *head.content_length == release.size);
    FUZZ_CHECK(accepted.has_value() == head_ok);
    if (!accepted) {
        FUZZ_CHECK(accepted.error() == (status != 200 ? "Artifact service returned HTTP " + text
                                                      : "Artifact Content-Length does not match authenticated metadata"));
        return 0;
    }

    const tesk::fuzz::ScratchFolder folder("tesk-fuzz-staging-");
    std::vector<tesk::domain::UpdateProgress> events;
    const tesk::domain::UpdateProgressSink sink = [&](tesk::domain::UpdateProgress event) { events.push_back(event); };
    rc::StagingWriter writer(release, "https://example.invalid/TeskSetup.exe", sink);
    FUZZ_CHECK(writer.begin(folder.path()).has_value());
    tesk::fuzz::InputRandom random(body, data[0]);
    std::uint64_t offered = 0;
    for (const auto chunk : tesk::fuzz::random_chunks(body, random)) {
        const auto more = writer.write(std::span<const char>(chunk.data(), chunk.size()));
        FUZZ_CHECK(more.has_value());
        offered += chunk.size();
        const auto sizes = staged_sizes(folder.path());
        FUZZ_CHECK(sizes.size() == 1 && sizes[0] <= release.size + 1 && sizes[0] == std::min(offered, release.size + 1));
        FUZZ_CHECK(*more == (offered <= release.size));
        if (!*more) break;
    }
    auto staged = writer.finish();
    const bool whole = body.size() == release.size && release.sha256 == tesk::platform::sha256(body);
    FUZZ_CHECK(staged.has_value() == whole);
    if (staged) {
        std::string kept(body.size() + 1, '\0');
        const ssize_t got = ::pread(staged->fd(), kept.data(), kept.size(), 0);
        FUZZ_CHECK(got == static_cast<ssize_t>(body.size()) && kept.substr(0, body.size()) == body);
        FUZZ_CHECK(::lseek(staged->fd(), 0, SEEK_CUR) == 0);
        FUZZ_CHECK(!events.empty() && events.back().kind == tesk::domain::UpdateProgress::kVerifying);
    } else if (std::min<std::uint64_t>(body.size(), release.size + 1) != release.size) {
        FUZZ_CHECK(staged.error() == "Release artifact size mismatch: expected " + std::to_string(release.size) +
                                         " bytes, received " +
                                         std::to_string(std::min<std::uint64_t>(body.size(), release.size + 1)));
    } else {
        FUZZ_CHECK(staged.error() == "Release artifact size or digest mismatch");
    }
    // Percents of the download only grow, and never past 100.
    int last = 0;
    for (const auto& event : events) {
        if (event.kind != tesk::domain::UpdateProgress::kDownload) continue;
        FUZZ_CHECK(event.percent > last && event.percent <= 100);
        last = event.percent;
    }
    if (!staged) FUZZ_CHECK(staged_sizes(folder.path()).empty());
    staged = tesk::fail(std::string("released"));
    FUZZ_CHECK(staged_sizes(folder.path()).empty());
    return 0;
}
