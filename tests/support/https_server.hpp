#pragma once
// A scripted HTTPS server on 127.0.0.1 for tests and benchmarks. It makes its own test CA and a
// server certificate for 127.0.0.1 and localhost signed by it (OpenSSL, in memory; only the CA certificate is
// written, to `ca_file()`, for the client to trust). Each route writes its raw response, so a test
// can send any status, wrong lengths, chunked bodies or a slow body. One request per connection.
// The server stops when the object goes away; every socket has time-outs, so nothing hangs.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/temp_dir.hpp"

namespace tesk::testing {

struct HttpsRequestRecord {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::string body;

    // The first header of that (lower-case) name; empty when absent.
    std::string header(std::string_view name) const;
};

class HttpsConnection {
public:
    virtual ~HttpsConnection() = default;
    // Sends the bytes as they are; false once the peer is gone or the server stops.
    virtual bool write(std::string_view bytes) = 0;
    // True while the server runs; slow routes check it between steps.
    virtual bool running() const = 0;
};

using HttpsRoute = std::function<void(const HttpsRequestRecord&, HttpsConnection&)>;

struct HttpsServerOptions {
    // Servers whose CAs a client trusts side by side need CA names of their own.
    std::string ca_name = "Tesk Test CA";
    // RSA keys in place of P-256 ones: Wine's TLS fails the handshake with some P-256 certificates.
    bool rsa_keys = false;
};

class HttpsTestServer {
public:
    explicit HttpsTestServer(const HttpsServerOptions& options = {});
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    // Routes match the request path exactly; others get 404.
    void route(const std::string& path, HttpsRoute handler);
    // A route that answers 200 with this body and its Content-Length.
    void serve(const std::string& path, std::string body, std::string content_type = "application/octet-stream");

    // "https://127.0.0.1:<port>"
    std::string base_url() const;
    std::uint16_t port() const { return m_port; }
    const std::filesystem::path& ca_file() const { return m_ca_file; }

    std::vector<HttpsRequestRecord> requests() const;
    std::size_t request_count() const;

    // A whole response: status line with this reason, Content-Length, Connection: close, any extra
    // header lines ("Name: value"), then the body.
    static std::string response(int status, std::string_view reason, std::string_view body,
                                const std::vector<std::string>& extra_headers = {});
    // One chunk of a chunked body ("" gives the last chunk).
    static std::string chunk(std::string_view bytes);

    struct Impl;

private:
    void serve_connection(int fd);

    TempDir m_dir{"https-server"};
    std::filesystem::path m_ca_file;
    std::shared_ptr<Impl> m_impl;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_running{true};
    mutable std::mutex m_mutex;
    std::map<std::string, HttpsRoute> m_routes;
    std::vector<HttpsRequestRecord> m_requests;
    std::vector<std::thread> m_connections;
    std::thread m_acceptor;
};

}  // namespace tesk::testing
