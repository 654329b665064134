// The HTTPS peer of the Windows build's tests under Wine: that build has no TLS server of its own,
// so this Linux program serves the scripted answers the Windows release client and HTTPS client
// tests ask for, one server per scenario (each with its own test CA), on 127.0.0.1 with
// certificates for 127.0.0.1 and localhost.
//
//   tesk-https-peer FOLDER
//
// Once every server listens it writes FOLDER/peer.txt (by renaming, so a reader never sees half):
//   key <release public key, hex>
//   artifact <size in bytes>
//   server <scenario> <port> <CA file name in FOLDER> trusted|untrusted
// The CA of an "untrusted" server is the one a test must not import. The peer ends when its
// standard input closes, and after 15 minutes in any case.

#include <fmt/format.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "platform/crypto/sha256.hpp"
#include "support/https_server.hpp"
#include "support/release_signing.hpp"

namespace {

namespace fs = std::filesystem;
using tesk::testing::HttpsConnection;
using tesk::testing::HttpsRequestRecord;
using tesk::testing::HttpsTestServer;

constexpr const char* kMetadataPath = "/win32-release.json";
constexpr const char* kArtifactPath = "/TeskSetup-0.2.14-x64.exe";
constexpr auto kLifetime = std::chrono::minutes(15);

using Raw = std::function<void(HttpsConnection&)>;

void raw_route(HttpsTestServer& server, const std::string& path, Raw respond) {
    server.route(path, [respond = std::move(respond)](const HttpsRequestRecord&, HttpsConnection& connection) {
        respond(connection);
    });
}

// The request as the server saw it: the method, every header line ("name: value", names in lower
// case) and, after an empty line, the body.
void echo_route(HttpsTestServer& server) {
    server.route("/echo", [](const HttpsRequestRecord& request, HttpsConnection& connection) {
        std::string text = request.method + "\n";
        for (const auto& [name, value] : request.headers) text += name + ": " + value + "\n";
        text += "\n" + request.body;
        connection.write(HttpsTestServer::response(200, "OK", text));
    });
}

void wait_while_running(HttpsConnection& connection, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (connection.running() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tesk-https-peer FOLDER\n");
        return 2;
    }
    const fs::path folder = argv[1];

    const tesk::testing::ReleaseSigner signer;
    std::string artifact(300 * 1024, '\0');
    for (std::size_t i = 0; i < artifact.size(); ++i) artifact[i] = static_cast<char>((i * 7919) >> 3);
    const std::size_t n = artifact.size();
    const std::string digest = tesk::platform::sha256_hex(artifact);
    const std::string metadata = signer.envelope_for("0.2.14", n, digest);
    const std::string chunked_head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    const auto length_head = [](std::size_t length) {
        return fmt::format("HTTP/1.1 200 OK\r\nContent-Length: {}\r\nConnection: close\r\n\r\n", length);
    };

    std::map<std::string, std::unique_ptr<HttpsTestServer>> servers;
    const auto add = [&](const std::string& name, bool with_metadata) -> HttpsTestServer& {
        auto& server = servers[name];
        server = std::make_unique<HttpsTestServer>(
            tesk::testing::HttpsServerOptions{.ca_name = "Tesk Test CA " + name, .rsa_keys = true});
        if (with_metadata) server->serve(kMetadataPath, metadata, "application/json");
        echo_route(*server);
        return *server;
    };

    add("release", true).serve(kArtifactPath, artifact);
    add("untrusted", true).serve(kArtifactPath, artifact);
    add("current", false).serve(kMetadataPath, signer.envelope_for("0.2.13", n, digest), "application/json");
    raw_route(add("chunked", true), kArtifactPath, [&](HttpsConnection& connection) {
        std::string raw = chunked_head;
        for (std::size_t at = 0; at < n; at += 10000) raw += HttpsTestServer::chunk(std::string_view(artifact).substr(at, 10000));
        raw += HttpsTestServer::chunk("");
        connection.write(raw);
    });
    const std::uint16_t release_port = servers["release"]->port();
    raw_route(add("metadata-redirect", false), kMetadataPath, [release_port](HttpsConnection& connection) {
        connection.write(HttpsTestServer::response(
            302, "Found", "", {fmt::format("Location: https://localhost:{}{}", release_port, kMetadataPath)}));
    });
    raw_route(add("metadata-missing", false), kMetadataPath, [](HttpsConnection& connection) {
        connection.write(HttpsTestServer::response(404, "Nope", "gone"));
    });
    raw_route(add("artifact-redirect", true), kArtifactPath, [release_port](HttpsConnection& connection) {
        connection.write(HttpsTestServer::response(
            301, "Moved", "", {fmt::format("Location: https://localhost:{}{}", release_port, kArtifactPath)}));
    });
    raw_route(add("artifact-longer", true), kArtifactPath,
              [&](HttpsConnection& connection) { connection.write(length_head(n + 1) + artifact + "x"); });
    raw_route(add("artifact-truncated", true), kArtifactPath,
              [&](HttpsConnection& connection) { connection.write(length_head(n) + artifact.substr(0, n / 2)); });
    raw_route(add("artifact-chunked-short", true), kArtifactPath, [&](HttpsConnection& connection) {
        connection.write(chunked_head + HttpsTestServer::chunk(artifact.substr(0, n - 1)) + HttpsTestServer::chunk(""));
    });
    std::string flipped = artifact;
    flipped[n / 2] = static_cast<char>(flipped[n / 2] ^ 0x10);
    raw_route(add("artifact-flipped", true), kArtifactPath,
              [&, flipped](HttpsConnection& connection) { connection.write(length_head(n) + flipped); });
    raw_route(add("artifact-stall", true), kArtifactPath, [&](HttpsConnection& connection) {
        connection.write(length_head(n) + artifact.substr(0, 1000));
        wait_while_running(connection, std::chrono::seconds(3));
    });
    raw_route(add("no-answer", false), kMetadataPath,
              [](HttpsConnection& connection) { wait_while_running(connection, std::chrono::seconds(3)); });

    std::string description = fmt::format("key {}\nartifact {}\n", signer.public_key_hex(), n);
    for (const auto& [name, server] : servers) {
        const std::string ca_name = name + "-ca.pem";
        fs::copy_file(server->ca_file(), folder / ca_name, fs::copy_options::overwrite_existing);
        description += fmt::format("server {} {} {} {}\n", name, server->port(), ca_name,
                                   name == "untrusted" ? "untrusted" : "trusted");
    }
    const fs::path partial = folder / "peer.txt.partial";
    {
        std::ofstream out(partial);
        out << description;
        if (!out.flush()) {
            std::fprintf(stderr, "tesk-https-peer: cannot write %s\n", partial.c_str());
            return 1;
        }
    }
    fs::rename(partial, folder / "peer.txt");

    // Serve until the standard input closes (the test run is over) or the lifetime ends.
    const auto until = std::chrono::steady_clock::now() + kLifetime;
    while (std::chrono::steady_clock::now() < until) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&input, 1, 200);
        if (ready < 0) break;
        if (ready == 0) continue;
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) break;
    }
    return 0;
}
