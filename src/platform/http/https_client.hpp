#pragma once
// One HTTPS request (libcurl, or WinHTTP on Windows): https only, redirects never followed (a 3xx
// answer comes back as such), no compressed encoding asked for, a connect time-out and a time-out
// for the whole request. Server certificates are checked against the system's trust store, or
// against a given CA file alone (on Windows the host name and dates are still WinHTTP's check, and
// the chain must end at that CA). The call blocks; the body goes to a receiver as it arrives, so
// nothing is held whole.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "domain/result.hpp"

namespace tesk::platform {

struct HttpsRequest {
    std::string url;
    std::string method = "GET";        // "GET" or "POST"
    std::vector<std::string> headers;  // "Name: value"
    std::string body;                  // POST only
    long connect_timeout_ms = 5000;
    long timeout_ms = 15000;
    std::optional<std::filesystem::path> ca_file;
};

struct HttpsResponseHead {
    long status = 0;
    std::optional<std::uint64_t> content_length;  // absent without a Content-Length header
};

class HttpsReceiver {
public:
    virtual ~HttpsReceiver() = default;
    // Called once, before the first byte of the body (or at the end when the body is empty). An
    // error ends the transfer and becomes the request's failure.
    virtual Result<void> on_head(const HttpsResponseHead& head) = 0;
    // Each piece of the body in order. false ends the transfer quietly (the receiver has read all
    // it wants); an error ends it and becomes the failure.
    virtual Result<bool> on_body(std::span<const char> bytes) = 0;
};

struct HttpsFailure {
    enum class Kind : std::uint8_t {
        Transport,  // no answer, TLS, time-out, broken connection: `text` is the HTTP library's
        Receiver,   // the receiver's own error, unchanged
    };
    Kind kind = Kind::Transport;
    std::string text;
    bool head_accepted = false;  // the receiver had accepted the head when it failed
};

// The head that the receiver accepted, once the transfer ended (completely or by the receiver).
std::expected<HttpsResponseHead, HttpsFailure> https_request(const HttpsRequest& request, HttpsReceiver& receiver);

}  // namespace tesk::platform
