/*
 * Runs a small threaded TLS server whose answers are functions looked up by request path. The
 * constructor makes the certificates, the TLS context and the listening socket, then starts an
 * acceptor thread that gives each connection a thread of its own. Such a thread does the
 * handshake, parses one request, records it, and lets the matching route write raw bytes. A mutex
 * guards the routes, the recorded requests and the list of connection threads, and an atomic flag
 * tells the loops to stop. The destructor clears that flag and joins the threads before the socket
 * and the context are released.
 */
#include "support/https_server.hpp"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace tesk::testing {

namespace {

[[noreturn]] void openssl_failed(const char* what) {
    throw std::runtime_error(fmt::format("test HTTPS server: {} failed", what));
}

// The caller owns the returned key and releases it with EVP_PKEY_free.
EVP_PKEY* new_key(bool rsa) {
    EVP_PKEY* key = rsa ? EVP_RSA_gen(2048) : EVP_EC_gen("P-256");
    if (!key) openssl_failed("key generation");
    return key;
}

// The context names issuer and subject because values such as "hash" and "keyid" are computed from
// those certificates. X509_add_ext stores a copy, so the local extension is freed here.
void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension) openssl_failed("certificate extension");
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

// With a null issuer the certificate is self-signed: its own name becomes the issuer name and its
// own key signs it. The caller owns the result.
X509* new_certificate(EVP_PKEY* key, const char* common_name, X509* issuer, EVP_PKEY* issuer_key, long serial,
                      bool ca) {
    X509* cert = X509_new();
    // The version field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    // Validity starts an hour in the past, so a client clock that runs slightly behind still
    // accepts the certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 2 * 24 * 3600);
    // The public key has to be set before the extensions, since the "hash" identifier is computed
    // from it.
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1,
                               0);
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : cert;
    if (ca) {
        add_extension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        add_extension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        add_extension(cert, signer, NID_subject_key_identifier, "hash");
    } else {
        add_extension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
        add_extension(cert, signer, NID_key_usage, "critical,digitalSignature");
        add_extension(cert, signer, NID_ext_key_usage, "serverAuth");
        add_extension(cert, signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        // This takes the key identifier from the issuer, so the CA certificate must already carry
        // its own when a server certificate is made.
        add_extension(cert, signer, NID_authority_key_identifier, "keyid");
    }
    // Signing comes last because the signature covers everything set above.
    if (X509_sign(cert, issuer_key ? issuer_key : key, EVP_sha256()) == 0) openssl_failed("certificate signing");
    return cert;
}

// The limit applies to each blocking read or write on the socket, not to the exchange as a whole.
void set_timeouts(int fd, int seconds) {
    timeval limit{seconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Borrows the TLS session and the server's running flag and owns neither. It lives only while
// serve_connection calls the route, so a route must not keep a reference to it.
class SslConnection final : public HttpsConnection {
public:
    SslConnection(SSL* ssl, const std::atomic<bool>& running) : m_ssl(ssl), m_running(running) {}
    bool write(std::string_view bytes) override {
        while (!bytes.empty()) {
            if (!m_running) return false;
            // SSL_write takes an int length, so large data goes out in pieces of at most 1 MiB,
            // with the running flag checked before each. A body of 2.5 MiB takes three writes.
            const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20));
            const int written = SSL_write(m_ssl, bytes.data(), chunk);
            if (written <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }
    bool running() const override { return m_running; }

private:
    SSL* m_ssl;
    const std::atomic<bool>& m_running;
};

}  // namespace

// Keeps the OpenSSL and socket handles out of the header. Its destructor also cleans up when the
// server's constructor throws halfway; -1 means there is no socket yet.
struct HttpsTestServer::Impl {
    SSL_CTX* context = nullptr;
    int listener = -1;
    ~Impl() {
        if (listener >= 0) ::close(listener);
        SSL_CTX_free(context);
    }
};

// The comparison is exact and stored names are in lower case, so asking for "Content-Length" finds
// nothing.
std::string HttpsRequestRecord::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (key == name) return value;
    }
    return {};
}

HttpsTestServer::HttpsTestServer(const HttpsServerOptions& options) : m_impl(std::make_shared<Impl>()) {
    EVP_PKEY* ca_key = new_key(options.rsa_keys);
    X509* ca = new_certificate(ca_key, options.ca_name.c_str(), nullptr, nullptr, 1, true);
    EVP_PKEY* server_key = new_key(options.rsa_keys);
    X509* server = new_certificate(server_key, "127.0.0.1", ca, ca_key, 2, false);

    m_ca_file = m_dir.path() / "ca.pem";
    FILE* out = std::fopen(m_ca_file.c_str(), "w");
    if (!out) openssl_failed("writing the CA file");
    PEM_write_X509(out, ca);
    std::fclose(out);

    m_impl->context = SSL_CTX_new(TLS_server_method());
    if (!m_impl->context || SSL_CTX_use_certificate(m_impl->context, server) != 1 ||
        SSL_CTX_use_PrivateKey(m_impl->context, server_key) != 1) {
        openssl_failed("server context");
    }
    // The context holds its own references to the server certificate and key, so the local ones
    // can go.
    X509_free(server);
    X509_free(ca);
    EVP_PKEY_free(server_key);
    EVP_PKEY_free(ca_key);

    m_impl->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so several servers can run side by side;
    // getsockname then writes the chosen port back into the address.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(m_impl->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_impl->listener, 64) != 0 ||
        ::getsockname(m_impl->listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        openssl_failed("listening on 127.0.0.1");
    }
    m_port = ntohs(address.sin_port);

    // The acceptor starts last, when the context, listener and port it relies on are ready.
    m_acceptor = std::thread([this] {
        while (m_running) {
            pollfd entry{m_impl->listener, POLLIN, 0};
            // The 50 ms limit brings the loop back to the running flag even when no client
            // connects, so the destructor does not wait long here.
            if (::poll(&entry, 1, 50) <= 0) continue;
            const int fd = ::accept4(m_impl->listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            const std::lock_guard lock(m_mutex);
            // A thread per connection keeps a slow route from holding up other clients. Finished
            // threads stay in the list until the destructor joins them.
            m_connections.emplace_back([this, fd] { serve_connection(fd); });
        }
    });
}

// The acceptor is joined first, so no connection can be added afterwards. The connection threads
// are then joined without the lock, because they take the same mutex to record their request and
// would otherwise deadlock with this thread.
HttpsTestServer::~HttpsTestServer() {
    m_running = false;
    m_acceptor.join();
    std::vector<std::thread> connections;
    {
        const std::lock_guard lock(m_mutex);
        connections.swap(m_connections);
    }
    for (auto& connection : connections) connection.join();
}

// Owns the socket from here on and closes it on the way out, also when the handshake fails or the
// request head is incomplete. In those two cases nothing is recorded and no route runs.
void HttpsTestServer::serve_connection(int fd) {
    // A client that hangs up early must not end the test process: writes to its socket then fail
    // with EPIPE on this thread instead of raising SIGPIPE.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    set_timeouts(fd, 10);
    SSL* ssl = SSL_new(m_impl->context);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) {
        std::string data;
        char buffer[16384];
        std::size_t head_end = std::string::npos;
        // The head can arrive in several reads, so the whole buffer is searched again after each
        // one. Reading stops once 64 KiB have come without an empty line.
        while (m_running && (head_end = data.find("\r\n\r\n")) == std::string::npos && data.size() < 65536) {
            const int got = SSL_read(ssl, buffer, sizeof buffer);
            if (got <= 0) break;
            data.append(buffer, static_cast<std::size_t>(got));
        }
        if (head_end != std::string::npos) {
            HttpsRequestRecord request;
            const std::string head = data.substr(0, head_end);
            std::size_t line_end = head.find("\r\n");
            const std::string request_line = head.substr(0, line_end);
            const std::size_t space = request_line.find(' ');
            // For "GET /echo HTTP/1.1" the spaces are at 3 and 9, so the path is the 5 characters
            // from position 4. A query string stays part of the path.
            const std::size_t space2 = request_line.find(' ', space + 1);
            request.method = request_line.substr(0, space);
            request.path = request_line.substr(space + 1, space2 - space - 1);
            std::size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
            while (pos < head.size()) {
                std::size_t end = head.find("\r\n", pos);
                if (end == std::string::npos) end = head.size();
                const std::string line = head.substr(pos, end - pos);
                const std::size_t colon = line.find(':');
                if (colon != std::string::npos) {
                    std::string value = line.substr(colon + 1);
                    value.erase(0, value.find_first_not_of(' '));
                    request.headers.emplace_back(lower(line.substr(0, colon)), value);
                }
                pos = end + 2;
            }
            // The last read may have gone past the head, so those bytes begin the body and the
            // loop below fetches the rest. Without a Content-Length no more is read; a client that
            // stops early leaves a shorter body, which still reaches the route.
            request.body = data.substr(head_end + 4);
            const std::string length_text = request.header("content-length");
            const std::size_t wanted = length_text.empty() ? 0 : std::stoul(length_text);
            while (m_running && request.body.size() < wanted) {
                const int got = SSL_read(ssl, buffer, sizeof buffer);
                if (got <= 0) break;
                request.body.append(buffer, static_cast<std::size_t>(got));
            }
            HttpsRoute handler;
            {
                // The request is recorded before any answer, so a client that has its response can
                // rely on being counted. The handler is copied out and runs without the lock, so a
                // slow one blocks nobody and may itself call route() or requests().
                const std::lock_guard lock(m_mutex);
                m_requests.push_back(request);
                if (auto it = m_routes.find(request.path); it != m_routes.end()) handler = it->second;
            }
            SslConnection connection(ssl, m_running);
            if (handler) {
                handler(request, connection);
            } else {
                connection.write(response(404, "Not Found", "not found"));
            }
            // Sends the TLS closing alert, which lets the client tell a finished stream from a cut
            // connection.
            SSL_shutdown(ssl);
        }
    }
    SSL_free(ssl);
    ::close(fd);
}

// A second call for the same path replaces the handler; requests that already copied the old one
// finish with it.
void HttpsTestServer::route(const std::string& path, HttpsRoute handler) {
    const std::lock_guard lock(m_mutex);
    m_routes[path] = std::move(handler);
}

void HttpsTestServer::serve(const std::string& path, std::string body, std::string content_type) {
    // The handler is copied for each request, so the body sits behind a shared pointer: the copies
    // share one immutable string, even across threads.
    auto shared = std::make_shared<const std::string>(std::move(body));
    route(path, [shared, content_type](const HttpsRequestRecord&, HttpsConnection& connection) {
        const std::string head = fmt::format(
            "HTTP/1.1 200 OK\r\nContent-Type: {}\r\nContent-Length: {}\r\nConnection: close\r\n\r\n", content_type,
            shared->size());
        if (connection.write(head)) connection.write(*shared);
    });
}

std::string HttpsTestServer::base_url() const { return fmt::format("https://127.0.0.1:{}", m_port); }

// Returns a copy made under the lock, since connection threads may be appending meanwhile.
std::vector<HttpsRequestRecord> HttpsTestServer::requests() const {
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

std::size_t HttpsTestServer::request_count() const {
    const std::lock_guard lock(m_mutex);
    return m_requests.size();
}

std::string HttpsTestServer::response(int status, std::string_view reason, std::string_view body,
                                      const std::vector<std::string>& extra_headers) {
    std::string text = fmt::format("HTTP/1.1 {} {}\r\nContent-Length: {}\r\nConnection: close\r\n", status, reason,
                                   body.size());
    for (const std::string& header : extra_headers) text += header + "\r\n";
    text += "\r\n";
    text += body;
    return text;
}

// The size is in hexadecimal: 10000 bytes start with "2710", and an empty view gives "0" and two
// line ends, which closes the body.
std::string HttpsTestServer::chunk(std::string_view bytes) {
    return fmt::format("{:x}\r\n{}\r\n", bytes.size(), bytes);
}

}  // namespace tesk::testing
