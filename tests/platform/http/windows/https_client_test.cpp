// The WinHTTP client against the Linux HTTPS peer (support/https_peer.hpp), on localhost, with the
// peer's CAs in the Wine prefix's ROOT store.

#include "platform/http/https_client.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/https_peer.hpp"

namespace tesk::platform {
namespace {

using testing::HttpsPeer;

// Keeps what arrives; can refuse the head, fail on the body or stop after the first piece.
class Collector final : public HttpsReceiver {
public:
    // Keep takes everything. RefuseHead and FailBody end the transfer with an error from the
    // receiver, while StopEarly ends it without one.
    enum class Mode { Keep, RefuseHead, FailBody, StopEarly };
    explicit Collector(Mode mode = Mode::Keep) : m_mode(mode) {}

    Result<void> on_head(const HttpsResponseHead& received) override {
        // Counted and stored before a refusal, so a test sees the head even when it was turned
        // down.
        ++heads;
        head = received;
        if (m_mode == Mode::RefuseHead) return fail("head refused");
        return {};
    }
    // The result steers the transfer: true asks for more, false stops it as a success, and an
    // error makes the whole request fail with that text.
    Result<bool> on_body(std::span<const char> bytes) override {
        EXPECT_EQ(heads, 1) << "the head comes once, before the body";
        // The piece is kept before the mode is looked at, so the stopping modes still hold the
        // first one.
        body.append(bytes.data(), bytes.size());
        if (m_mode == Mode::FailBody) return fail("body refused");
        return m_mode != Mode::StopEarly;
    }

    int heads = 0;
    HttpsResponseHead head;
    std::string body;

private:
    Mode m_mode;
};

class WinHttpClient : public ::testing::Test {
protected:
    void SetUp() override {
        // The peer is described by the environment and not started here. Without a description the
        // fatal assertion ends SetUp, and the test body does not run.
        auto found = testing::https_peer_from_environment();
        ASSERT_TRUE(found) << found.error();
        peer = std::move(*found);
    }

    HttpsRequest get(const std::string& server, const std::string& path) const {
        HttpsRequest request;
        // The lookup with at() throws for a server name that the peer does not have, so a misspelt
        // name cannot turn into a request to an empty address.
        request.url = peer.servers.at(server).base_url() + path;
        return request;
    }

    HttpsPeer peer;
};

TEST_F(WinHttpClient, GetReportsStatusLengthAndBody) {
    Collector collector;
    const auto head = https_request(get("release", "/win32-release.json"), collector);
    ASSERT_TRUE(head) << head.error().text;
    EXPECT_EQ(head->status, 200);
    // The length is optional, so it must be known to exist before the next line reads it.
    ASSERT_TRUE(head->content_length);
    EXPECT_EQ(*head->content_length, collector.body.size());
    EXPECT_EQ(collector.heads, 1);
    // The 15 characters are the opening brace and the quoted key, enough to tell the document from
    // an error page.
    EXPECT_EQ(collector.body.substr(0, 15), R"({"manifest_hex")");
}

TEST_F(WinHttpClient, PostSendsItsHeadersAndBodyAndAsksForNoCompression) {
    HttpsRequest request = get("release", "/echo");
    request.method = "POST";
    request.headers = {"Content-Type: application/json", "X-Tesk-Test: one two"};
    // Seven bytes, which is the content-length expected in the echo below.
    request.body = R"({"a":1})";
    Collector collector;
    const auto head = https_request(request, collector);
    ASSERT_TRUE(head) << head.error().text;
    EXPECT_EQ(head->status, 200);
    const std::string& echo = collector.body;
    EXPECT_EQ(echo.substr(0, 5), "POST\n");
    // The newlines on both sides make the match a whole header line, so a longer value or a name
    // that merely ends this way does not pass. Names are looked for in lower case, although they
    // were sent in mixed case.
    EXPECT_NE(echo.find("\ncontent-type: application/json\n"), std::string::npos) << echo;
    EXPECT_NE(echo.find("\nx-tesk-test: one two\n"), std::string::npos) << echo;
    EXPECT_NE(echo.find("\ncontent-length: 7\n"), std::string::npos) << echo;
    EXPECT_EQ(echo.find("accept-encoding"), std::string::npos) << echo;
    // Two newlines and the seven body bytes make 9, so the echo must end with the body and nothing
    // after it.
    EXPECT_EQ(echo.substr(echo.size() - 9), "\n\n{\"a\":1}");
}

TEST_F(WinHttpClient, ChunkedBodyHasNoLengthAndArrivesWhole) {
    Collector collector;
    const auto head = https_request(get("chunked", "/TeskSetup-0.2.14-x64.exe"), collector);
    ASSERT_TRUE(head) << head.error().text;
    EXPECT_FALSE(head->content_length);
    // With no announced length to compare against, the peer's own figure is what shows that the
    // body is complete.
    EXPECT_EQ(collector.body.size(), peer.artifact_size);
}

TEST_F(WinHttpClient, RedirectComesBackAsSuch) {
    Collector collector;
    const auto head = https_request(get("metadata-redirect", "/win32-release.json"), collector);
    ASSERT_TRUE(head) << head.error().text;
    // The client does not follow the redirect itself; the 302 reaches the caller as an ordinary
    // successful result.
    EXPECT_EQ(head->status, 302);
    EXPECT_EQ(collector.heads, 1) << "an empty body still delivers the head";
    EXPECT_TRUE(collector.body.empty());
}

TEST_F(WinHttpClient, ReceiverDecidesHowTheTransferEnds) {
    {
        // Returning false after the first piece gives a good result with a partial body, so
        // success alone does not mean that everything arrived. The size check relies on the
        // artifact being larger than one piece.
        Collector collector(Collector::Mode::StopEarly);
        const auto head = https_request(get("release", "/TeskSetup-0.2.14-x64.exe"), collector);
        ASSERT_TRUE(head) << head.error().text;
        EXPECT_EQ(head->status, 200);
        EXPECT_LT(collector.body.size(), peer.artifact_size);
    }
    {
        Collector collector(Collector::Mode::RefuseHead);
        const auto head = https_request(get("release", "/TeskSetup-0.2.14-x64.exe"), collector);
        ASSERT_FALSE(head);
        EXPECT_EQ(head.error().kind, HttpsFailure::Kind::Receiver);
        EXPECT_EQ(head.error().text, "head refused");
        // The receiver was shown the head but refused it, so it does not count as accepted, and no
        // body may follow.
        EXPECT_FALSE(head.error().head_accepted);
        EXPECT_TRUE(collector.body.empty());
    }
    {
        Collector collector(Collector::Mode::FailBody);
        const auto head = https_request(get("release", "/TeskSetup-0.2.14-x64.exe"), collector);
        ASSERT_FALSE(head);
        EXPECT_EQ(head.error().kind, HttpsFailure::Kind::Receiver);
        EXPECT_EQ(head.error().text, "body refused");
        // Here the head had passed and the error came later. The flag is what separates this case
        // from the one above, as the kind is the same.
        EXPECT_TRUE(head.error().head_accepted);
    }
}

TEST_F(WinHttpClient, TransportFailures) {
    struct Case {
        const char* name;
        HttpsRequest request;
        std::string text;  // the start of the failure's text
        // Tells a failure before the head was delivered from one during the body.
        bool head_accepted;
    };
    HttpsRequest truncated = get("artifact-truncated", "/TeskSetup-0.2.14-x64.exe");
    HttpsRequest untrusted = get("untrusted", "/win32-release.json");
    HttpsRequest no_answer = get("no-answer", "/win32-release.json");
    // Short enough to keep the test quick, and the same number must appear in the expected
    // message.
    no_answer.timeout_ms = 400;
    HttpsRequest stall = get("artifact-stall", "/TeskSetup-0.2.14-x64.exe");
    stall.timeout_ms = 400;
    HttpsRequest plain = get("release", "/win32-release.json");
    plain.url.replace(0, 5, "http");
    HttpsRequest closed;
    closed.url = "https://localhost:1/win32-release.json";
    HttpsRequest by_address = get("release", "/win32-release.json");
    // The same server and port as in the passing tests, so the way the host is written is the one
    // difference.
    by_address.url = "https://127.0.0.1:" + std::to_string(peer.servers.at("release").port) + "/win32-release.json";
    for (const Case& c : {
             // The expected remainder is the size less its rounded-down half: 1001 bytes would
             // leave 1001 - 500 = 501. Writing size / 2 instead would be one short for odd sizes.
             Case{"truncated", truncated, fmt::format("Transfer closed with {} bytes remaining to read",
                                                      peer.artifact_size - peer.artifact_size / 2),
                  true},
             Case{"untrusted CA", untrusted, "TLS failure: ", false},
             Case{"no answer", no_answer, "Operation timed out after 400 milliseconds with 0 bytes received", false},
             Case{"stalled body", stall, "Operation timed out after 400 milliseconds with 1000 bytes received", true},
             Case{"plain http", plain, "Only https URLs are supported", false},
             Case{"nothing listens", closed, "Could not connect to server", false},
             // The certificate names 127.0.0.1 too, but WinHTTP under Wine matches host names only.
             Case{"address instead of name", by_address, "TLS failure: ", false},
         }) {
        // A new receiver for each case, since on_body expects exactly one head over the receiver's
        // whole life.
        Collector collector;
        const auto head = https_request(c.request, collector);
        ASSERT_FALSE(head) << c.name;
        EXPECT_EQ(head.error().kind, HttpsFailure::Kind::Transport) << c.name;
        // Compares the beginning only, because the text after "TLS failure: " is not fixed here.
        EXPECT_EQ(head.error().text.rfind(c.text, 0), 0u) << c.name << ": " << head.error().text;
        EXPECT_EQ(head.error().head_accepted, c.head_accepted) << c.name;
    }
}

TEST_F(WinHttpClient, CaFileIsTheOnlyTrustedIssuer) {
    // The untrusted server's CA is in no store, yet naming it trusts that server...
    HttpsRequest own = get("untrusted", "/win32-release.json");
    // The same server fails in the transport test above without this line, so the file alone makes
    // the difference.
    own.ca_file = peer.servers.at("untrusted").ca_file;
    Collector accepted;
    const auto head = https_request(own, accepted);
    ASSERT_TRUE(head) << head.error().text;
    EXPECT_EQ(head->status, 200);

    // ...and only that server: one whose CA is in the ROOT store is refused.
    HttpsRequest other = get("release", "/win32-release.json");
    other.ca_file = peer.servers.at("untrusted").ca_file;
    Collector refused;
    const auto failure = https_request(other, refused);
    ASSERT_FALSE(failure);
    EXPECT_EQ(failure.error().text, "TLS failure: the server certificate is not issued by the given CA");
    // The refusal comes before the receiver has seen anything of the response.
    EXPECT_EQ(refused.heads, 0);

    HttpsRequest missing = get("release", "/win32-release.json");
    // The folder exists and only the file is missing. The release server would be accepted through
    // the ROOT store, so a fallback to the store would show up here as a success.
    missing.ca_file = peer.servers.at("release").ca_file.parent_path() / "no-such-ca.pem";
    Collector unread;
    const auto unreadable = https_request(missing, unread);
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().text.rfind("Cannot read the CA file ", 0), 0u) << unreadable.error().text;
}

}  // namespace
}  // namespace tesk::platform
