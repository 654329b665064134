// The update download's two byte-heavy passes on a 256 MiB installer: the digest pass over the
// staged file (beside `openssl dgst -sha256` on the same file) and the whole download from a
// loopback HTTPS server into the staging file (beside the `curl` program fetching the same URL).
// Each comparator is run once per benchmark and reported as its own throughput counter.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "heap_peak.hpp"
#include "infrastructure/release_client/release_client.hpp"
#include "platform/crypto/sha256.hpp"
#include "platform/files/unique_fd.hpp"
#include "platform/process/process.hpp"
#include "support/https_server.hpp"
#include "support/release_signing.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tesk;

constexpr std::uint64_t kArtifactSize = 256ull * 1024 * 1024;

// Bytes that do not compress or repeat in any useful way (xorshift).
std::string artifact_bytes() {
    std::string bytes(kArtifactSize, '\0');
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::memcpy(bytes.data() + i, &state, 8);
    }
    return bytes;
}

const std::string& artifact() {
    static const std::string bytes = artifact_bytes();
    return bytes;
}

infrastructure::release_verifier::VerifiedRelease release_of(const std::string& bytes) {
    infrastructure::release_verifier::VerifiedRelease release;
    release.version = *domain::parse_semantic_version("0.2.14");
    release.size = bytes.size();
    release.sha256 = platform::sha256(bytes);
    return release;
}

// Seconds one run of a program takes; nullopt when it is missing or fails.
std::optional<double> time_program(const std::string& program, std::vector<std::string> arguments) {
    platform::ProcessRequest request;
    request.program = program;
    request.arguments = std::move(arguments);
    request.environment = platform::Environment::inherit();
    const auto start = std::chrono::steady_clock::now();
    auto output = platform::run_process(request);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!output || output->status != 0) return std::nullopt;
    return seconds;
}

void BM_VerifyArtifact(benchmark::State& state) {
    testing::TempDir dir("bench-verify");
    const fs::path file = dir.path() / "TeskSetup-0.2.14-x64.exe";
    std::ofstream(file, std::ios::binary) << artifact();
    const auto release = release_of(artifact());
    platform::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    std::int64_t peak = 0;
    for (auto _ : state) {
        ::lseek(fd.get(), 0, SEEK_SET);
        bench::HeapPeak heap;
        auto verified = infrastructure::release_client::verify_file_digest(release, fd.get());
        peak = std::max(peak, heap.peak_bytes());
        if (!verified) state.SkipWithError(verified.error().c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kArtifactSize));
    state.counters["heap_peak_bytes"] = static_cast<double>(peak);
    // The comparator: the same file, already in the page cache, hashed by the openssl program.
    if (const auto seconds = time_program("openssl", {"dgst", "-sha256", file.string()})) {
        state.counters["openssl_dgst_bytes_per_second"] = static_cast<double>(kArtifactSize) / *seconds;
    }
}
BENCHMARK(BM_VerifyArtifact)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DownloadArtifact(benchmark::State& state) {
    testing::ReleaseSigner signer;
    testing::HttpsTestServer server;
    const std::string& bytes = artifact();
    server.serve("/win32-release.json", signer.envelope_for("0.2.14", bytes.size(), platform::sha256_hex(bytes)));
    server.serve("/TeskSetup-0.2.14-x64.exe", bytes);
    testing::TempDir staging("bench-download");
    infrastructure::release_client::ReleaseClientSettings settings;
    settings.base_url = server.base_url();
    settings.ca_file = server.ca_file();
    auto client = infrastructure::release_client::build_release_client(signer.public_key(), settings);
    const auto running = *domain::parse_semantic_version("0.2.13");
    for (auto _ : state) {
        auto staged = infrastructure::release_client::download_artifact(*client, running, staging.path(), {});
        if (!staged || !*staged) state.SkipWithError(staged ? "no release" : staged.error().c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kArtifactSize));
    // The comparator: curl fetching the same URL into a file in the same folder.
    const fs::path target = staging.path() / "curl-copy";
    if (const auto seconds = time_program("curl", {"--silent", "--show-error", "--fail", "--cacert",
                                                   server.ca_file().string(), "--output", target.string(),
                                                   server.base_url() + "/TeskSetup-0.2.14-x64.exe"})) {
        state.counters["curl_bytes_per_second"] = static_cast<double>(kArtifactSize) / *seconds;
    }
}
BENCHMARK(BM_DownloadArtifact)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
