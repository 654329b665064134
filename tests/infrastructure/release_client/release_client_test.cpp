/*
 * Runs the release download against a local HTTPS server and checks what is staged, which error
 * comes back and what remains in the staging folder. Fixture tests set routes on the server, then
 * mostly go through download(), which builds a client for that server and passes 0.2.13 as the
 * running version. The client first asks for the signed metadata; its version decides whether the
 * installer is requested, and its size and digest decide whether the bytes are accepted. Progress
 * goes to the fixture's Recorder. The tests at the end check percent counting and status texts
 * without a server.
 */
#include "infrastructure/release_client/release_client.hpp"
#include "infrastructure/release_client/status_text.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/crypto/sha256.hpp"
#include "platform/files/leftovers.hpp"
#include "support/https_server.hpp"
#include "support/release_signing.hpp"
#include "support/temp_dir.hpp"

namespace tesk::infrastructure::release_client {
namespace {

namespace fs = std::filesystem;
using testing::HttpsConnection;
using testing::HttpsRequestRecord;
using testing::HttpsTestServer;

std::size_t files_in(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Events as the view would see them: "0".."100" for download percents, "v" for verifying.
class Recorder {
public:
    // The returned function keeps a pointer to this recorder, so the recorder must outlive each
    // sink it hands out. The lock allows events to be added on one thread while another calls
    // events().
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

class ReleaseClientTest : public ::testing::Test {
protected:
    ReleaseClientTest() {
        artifact = std::string(300 * 1024, '\0');
        // Gives 307200 bytes that vary by position: byte 0 is 0x00 and byte 1 is 7919 >> 3 = 989,
        // cut to 0xDD. The cast keeps bits 3 to 10 of the product, so the pattern repeats after
        // 2048 bytes.
        for (std::size_t i = 0; i < artifact.size(); ++i) artifact[i] = static_cast<char>((i * 7919) >> 3);
    }

    ReleaseClientSettings settings() const {
        ReleaseClientSettings s;
        s.base_url = server.base_url();
        s.ca_file = server.ca_file();
        return s;
    }
    ReleaseClient client(ReleaseClientSettings s) const { return *build_release_client(signer.public_key(), std::move(s)); }
    ReleaseClient client() const { return client(settings()); }

    // Signs the size and digest that `artifact` has at this moment. A test that wants other
    // installer bytes must assign them before this call, or the metadata will not match what the
    // route serves.
    void serve_metadata(const std::string& version = "0.2.14") {
        server.serve("/win32-release.json",
                     signer.envelope_for(version, artifact.size(), platform::sha256_hex(artifact)), "application/json");
    }
    // The artifact route with a raw response.
    void artifact_route(std::function<void(HttpsConnection&)> respond) {
        server.route("/TeskSetup-0.2.14-x64.exe",
                     [respond](const HttpsRequestRecord&, HttpsConnection& connection) { respond(connection); });
    }

    Result<std::optional<StagedRelease>> download() { return download(client()); }
    Result<std::optional<StagedRelease>> download(const ReleaseClient& c) {
        // The running version is fixed at 0.2.13, so the default metadata version 0.2.14 counts as
        // newer and "0.2.13" as nothing to do.
        return download_artifact(c, *domain::parse_semantic_version("0.2.13"), staging.path(), recorder.sink());
    }
    std::string download_error() {
        auto result = download();
        return result ? std::string("<no error>") : result.error();
    }

    testing::ReleaseSigner signer;
    HttpsTestServer server;
    testing::TempDir staging{"staging"};
    Recorder recorder;
    std::string artifact;
};

TEST_F(ReleaseClientTest, StagesAndVerifiesANewerRelease) {
    serve_metadata();
    server.serve("/TeskSetup-0.2.14-x64.exe", artifact);
    auto result = download();
    ASSERT_TRUE(result) << result.error();
    ASSERT_TRUE(result->has_value());
    const StagedRelease& staged = **result;
    EXPECT_EQ(staged.release().version.core_text(), "0.2.14");
    EXPECT_EQ(staged.url(), server.base_url() + "/TeskSetup-0.2.14-x64.exe");
    EXPECT_EQ(staged.path().parent_path(), staging.path());
    // A name the shared temporary folder shows as this program's own.
    EXPECT_TRUE(platform::is_temporary_name(staged.path().filename().string(), ".tesk-staging-"))
        << staged.path().filename();
    EXPECT_EQ(fs::status(staged.path()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // The file is at its start and holds exactly the artifact.
    EXPECT_TRUE(verify_file_digest(staged.release(), staged.fd()));

    const auto events = recorder.events();
    // The shortest run is "0", "100", "v". The longest has the 101 percents from 0 to 100 and one
    // "v", which gives the limit of 102 below.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), "0");
    EXPECT_EQ(events[events.size() - 2], "100");
    EXPECT_EQ(events.back(), "v");
    EXPECT_LE(events.size(), 102u);
    // Stops before the last event, because that is "v" and std::stoi would throw on it. The strict
    // comparison also rules out a percent sent twice.
    for (std::size_t i = 1; i + 1 < events.size(); ++i) EXPECT_LT(std::stoi(events[i - 1]), std::stoi(events[i]));

    // The requests: the metadata, then the installer, with no compression asked for.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/win32-release.json");
    EXPECT_EQ(requests[1].path, "/TeskSetup-0.2.14-x64.exe");
    // The signed size and digest describe the plain installer bytes, so an encoded body would not
    // match them.
    EXPECT_EQ(requests[1].header("accept-encoding"), "");

    // Copied because the assignment below destroys the StagedRelease, after which the reference
    // `staged` must not be used.
    const fs::path path = staged.path();
    result = std::optional<StagedRelease>();
    EXPECT_FALSE(fs::exists(path)) << "dropping the staged release removes its file";
}

TEST_F(ReleaseClientTest, RunningVersionDownloadsNothing) {
    serve_metadata("0.2.13");
    auto result = download();
    ASSERT_TRUE(result) << result.error();
    EXPECT_FALSE(result->has_value());
    EXPECT_TRUE(recorder.events().empty());
    EXPECT_EQ(server.request_count(), 1u);
    EXPECT_EQ(files_in(staging.path()), 0u);
}

TEST_F(ReleaseClientTest, MetadataAnswersThatFail) {
    struct Case {
        const char* name;
        std::string raw;
        std::string error;
    };
    // The size and digest are made up. No case here gets as far as asking for the installer, so
    // they are not compared with any bytes.
    const std::string valid = signer.envelope_for("0.2.14", 10, std::string(64, 'a'));
    // The phrase in the error comes from the status code, not from the server: 404 is sent with
    // "Nope" and reported as "Not Found". The oversized body is a valid envelope padded with
    // spaces to 9217 bytes, one over the limit, so its size is the only thing wrong with it.
    for (const Case& c : {
             Case{"redirect", HttpsTestServer::response(302, "Found", "", {"Location: https://127.0.0.1:1/x"}),
                  "Release service returned HTTP 302 Found"},
             Case{"missing", HttpsTestServer::response(404, "Nope", "gone"), "Release service returned HTTP 404 Not Found"},
             Case{"unknown code", HttpsTestServer::response(599, "Whatever", ""),
                  "Release service returned HTTP 599 <unknown status code>"},
             Case{"oversized", HttpsTestServer::response(200, "OK", valid + std::string(9217 - valid.size(), ' ')),
                  "Release metadata exceeds size limit"},
             Case{"not json", HttpsTestServer::response(200, "OK", "<html>"),
                  "Invalid release envelope: expected value at line 1 column 1"},
         }) {
        // The raw text is copied into the handler, which stays registered after this iteration.
        // Setting the path again replaces the answer of the case before.
        server.route("/win32-release.json", [raw = c.raw](const HttpsRequestRecord&, HttpsConnection& connection) {
            connection.write(raw);
        });
        // Taken anew for each case because the server's count runs on through the loop. A rise of
        // exactly one also shows that no installer request follows a failed metadata answer.
        const std::size_t before = server.request_count();
        EXPECT_EQ(download_error(), c.error) << c.name;
        EXPECT_EQ(server.request_count(), before + 1) << c.name << ": exactly one request, no redirect followed";
    }
    EXPECT_TRUE(recorder.events().empty());
}

TEST_F(ReleaseClientTest, MetadataAtTheSizeLimitIsRead) {
    const std::string valid = signer.envelope_for("0.2.13", 10, std::string(64, 'a'));
    // Trailing newlines fill the answer to exactly 9216 bytes, the largest size accepted. The
    // version equals the running one, so success is an empty optional and no installer route is
    // needed.
    server.serve("/win32-release.json", valid + std::string(9216 - valid.size(), '\n'));
    auto result = download();
    ASSERT_TRUE(result) << result.error();
    EXPECT_FALSE(result->has_value());
}

TEST_F(ReleaseClientTest, UnreachableOrPlainHttpServiceFailsTheRequest) {
    auto s = settings();
    s.base_url = "https://127.0.0.1:1";
    // rfind with start 0 finds the text only at the very beginning, so this checks the prefix. The
    // rest of the message depends on the cause of the failed connection and is left open.
    EXPECT_EQ(download(client(s)).error().rfind("Release metadata request failed: ", 0), 0u);
    s.base_url = "http://127.0.0.1:" + std::to_string(server.port());
    EXPECT_EQ(download(client(s)).error().rfind("Release metadata request failed: ", 0), 0u);
    // Without the test CA the server's certificate is not trusted.
    s = settings();
    // The settings are rebuilt first so that the base URL is the server's HTTPS address again.
    // Otherwise the plain HTTP address from the step above would cause the failure, not the absent
    // CA.
    s.ca_file.reset();
    auto untrusted = download(client(s));
    ASSERT_FALSE(untrusted);
    EXPECT_EQ(untrusted.error().rfind("Release metadata request failed: ", 0), 0u) << untrusted.error();
}

TEST_F(ReleaseClientTest, ArtifactAnswersThatFailLeaveNoStagingFile) {
    serve_metadata();
    const std::size_t n = artifact.size();
    // With chunked transfer and no Content-Length there is no announced length to compare, so a
    // wrong size shows only in the bytes received.
    const std::string no_length = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    std::string flipped = artifact;
    // Changes one bit and keeps the length, so the size agrees and only the digest can reveal it.
    // The byte at 153600 turns from 0x00 into 0x10.
    flipped[n / 2] = static_cast<char>(flipped[n / 2] ^ 0x10);
    struct Case {
        const char* name;
        std::string raw;
        std::string error;
    };
    // A wrong Content-Length gets its own message, while chunked bodies are judged by their count:
    // one extra byte reads as expected 307200, received 307201. Code 299 is refused although it
    // carries the right bytes, so being in the 2xx range is not enough.
    for (const Case& c : {
             Case{"missing", HttpsTestServer::response(404, "Not Found", ""),
                  "Artifact service returned HTTP 404 Not Found"},
             Case{"redirect", HttpsTestServer::response(301, "Moved", "", {"Location: /elsewhere"}),
                  "Artifact service returned HTTP 301 Moved Permanently"},
             Case{"unknown code", HttpsTestServer::response(299, "Fine", artifact),
                  "Artifact service returned HTTP 299 <unknown status code>"},
             Case{"length one larger",
                  "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(n + 1) + "\r\nConnection: close\r\n\r\n" +
                      artifact + "x",
                  "Artifact Content-Length does not match authenticated metadata"},
             Case{"length one smaller",
                  "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(n - 1) + "\r\nConnection: close\r\n\r\n" +
                      artifact.substr(0, n - 1),
                  "Artifact Content-Length does not match authenticated metadata"},
             Case{"chunked one byte long", no_length + HttpsTestServer::chunk(artifact + "x") + HttpsTestServer::chunk(""),
                  fmt::format("Release artifact size mismatch: expected {} bytes, received {}", n, n + 1)},
             Case{"chunked one byte short",
                  no_length + HttpsTestServer::chunk(artifact.substr(0, n - 1)) + HttpsTestServer::chunk(""),
                  fmt::format("Release artifact size mismatch: expected {} bytes, received {}", n, n - 1)},
             Case{"empty", no_length + HttpsTestServer::chunk(""),
                  fmt::format("Release artifact size mismatch: expected {} bytes, received 0", n)},
             Case{"flipped byte", HttpsTestServer::response(200, "OK", flipped), "Release artifact size or digest mismatch"},
         }) {
        artifact_route([raw = c.raw](HttpsConnection& connection) { connection.write(raw); });
        EXPECT_EQ(download_error(), c.error) << c.name;
        // Checked inside the loop, so a leftover file is reported under the case that left it.
        EXPECT_EQ(files_in(staging.path()), 0u) << c.name;
    }
}

TEST_F(ReleaseClientTest, ChunkedAnswerWithoutLengthIsStagedByItsActualLength) {
    serve_metadata();
    artifact_route([this](HttpsConnection& connection) {
        std::string raw = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        // Cuts 307200 bytes into 30 chunks of 10000 and a last one of 7200; substr shortens that
        // last piece itself. The empty chunk after the loop ends the body.
        for (std::size_t at = 0; at < artifact.size(); at += 10000) {
            raw += HttpsTestServer::chunk(std::string_view(artifact).substr(at, 10000));
        }
        raw += HttpsTestServer::chunk("");
        connection.write(raw);
    });
    auto result = download();
    ASSERT_TRUE(result) << result.error();
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ(files_in(staging.path()), 1u);
}

TEST_F(ReleaseClientTest, OneByteInstallerReportsZeroThenHundredThenVerifying) {
    // Must come before serve_metadata, which signs the current bytes. One byte of one takes the
    // percent straight from 0 to 100, with nothing between.
    artifact = "Z";
    serve_metadata();
    server.serve("/TeskSetup-0.2.14-x64.exe", artifact);
    auto result = download();
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(recorder.events(), (std::vector<std::string>{"0", "100", "v"}));
}

TEST_F(ReleaseClientTest, TimeOutBeforeAndDuringTheBody) {
    serve_metadata();
    auto s = settings();
    s.artifact_timeout_ms = 300;
    const ReleaseClient short_client = client(s);

    // No answer at all within the time-out.
    artifact_route([](HttpsConnection& connection) {
        // Holds the connection for up to 20 * 50 = 1000 ms, well past the 300 ms time-out.
        // Checking running() in each round lets a stopping server end the wait early.
        for (int i = 0; i < 20 && connection.running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    auto before = download(short_client);
    ASSERT_FALSE(before);
    EXPECT_EQ(before.error().rfind("Artifact download request failed: ", 0), 0u) << before.error();
    EXPECT_EQ(files_in(staging.path()), 0u);

    // The head and a first part of the body, then nothing.
    artifact_route([this](HttpsConnection& connection) {
        connection.write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(artifact.size()) +
                         "\r\nConnection: close\r\n\r\n" + artifact.substr(0, 1000));
        for (int i = 0; i < 20 && connection.running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    auto during = download(short_client);
    ASSERT_FALSE(during);
    // Here the head has arrived, so the failure comes while the body is being staged and has a
    // different prefix from a request that got no answer.
    EXPECT_EQ(during.error().rfind("Update download or staging write failed: ", 0), 0u) << during.error();
    EXPECT_EQ(files_in(staging.path()), 0u);
}

TEST_F(ReleaseClientTest, StagingFolderThatCannotTakeAFile) {
    serve_metadata();
    server.serve("/TeskSetup-0.2.14-x64.exe", artifact);
    // Calls download_artifact directly because the download() helper always passes the existing
    // staging folder.
    auto result = download_artifact(client(), *domain::parse_semantic_version("0.2.13"), staging.path() / "missing",
                                    recorder.sink());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().rfind("Cannot create update staging file: ", 0), 0u) << result.error();
}

TEST(ProgressCounter, PercentsGrowOnlyAndSaturate) {
    // The received bytes add up over the calls: 1 of 200 is still 0 %, 2 is 1 %, 3 is 1 % again
    // and gives nothing, 100 is 50 %. A jump over many percents gives one event, and 600 of 200 is
    // held at 100. With a total of zero there is no percent to report.
    ProgressCounter counter(200);
    EXPECT_EQ(counter.advance(1), std::nullopt);  // 0 % is sent by the download itself
    EXPECT_EQ(counter.advance(1), std::optional<std::uint8_t>(1));
    EXPECT_EQ(counter.advance(1), std::nullopt);
    EXPECT_EQ(counter.advance(97), std::optional<std::uint8_t>(50));
    EXPECT_EQ(counter.advance(500), std::optional<std::uint8_t>(100));
    EXPECT_EQ(counter.advance(~0ull), std::nullopt);
    EXPECT_EQ(ProgressCounter(0).advance(10), std::nullopt);
    // Large totals: the product saturates instead of wrapping to a small percent.
    ProgressCounter large(~0ull);
    // Half the total times 100 does not fit 64 bits, so the product is held at 2^64 - 1. Divided
    // by the total, which is also 2^64 - 1, that gives 1.
    EXPECT_EQ(large.advance(~0ull / 2), std::optional<std::uint8_t>(1));
    EXPECT_EQ(large.advance(~0ull), std::nullopt) << "the saturated product gives 1 % again, which is not sent twice";
}

TEST(StatusText, ReasonPhrasesFromTheTable) {
    EXPECT_EQ(status_text(200), "200 OK");
    EXPECT_EQ(status_text(302), "302 Found");
    EXPECT_EQ(status_text(404), "404 Not Found");
    EXPECT_EQ(status_text(511), "511 Network Authentication Required");
    // A code without a phrase in the table keeps its number, whether it lies in a known class,
    // like 299, or outside them, like 999.
    EXPECT_EQ(status_text(299), "299 <unknown status code>");
    EXPECT_EQ(status_text(999), "999 <unknown status code>");
}

}  // namespace
}  // namespace tesk::infrastructure::release_client
