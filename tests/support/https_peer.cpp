/*
 * Turns the text description of a running peer into an HttpsPeer. The environment variable
 * supplies the folder, and the reader then takes peer.txt line by line, choosing by the first word
 * of each line. A bad key or server line ends the reading with an error, while lines of an unknown
 * kind are skipped. A result comes back only once a key, a nonzero artifact size and at least one
 * server have been read.
 */
#include "support/https_peer.hpp"

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tesk::testing {
namespace {

// Returns -1 for a non-digit, so the caller can tell it from the valid digit 0.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string HttpsPeerServer::base_url() const { return fmt::format("https://localhost:{}", port); }

Result<HttpsPeer> https_peer_from_environment() {
    const char* folder = std::getenv("TESK_HTTPS_PEER");
    if (folder == nullptr || *folder == '\0') {
        return fail("TESK_HTTPS_PEER is not set: scripts/test starts the HTTPS peer for the Windows tests");
    }
    return read_https_peer(folder);
}

Result<HttpsPeer> read_https_peer(const std::filesystem::path& folder) {
    std::ifstream in(folder / "peer.txt");
    if (!in) return fail(fmt::format("Cannot read {}", (folder / "peer.txt").string()));
    HttpsPeer peer;
    bool have_key = false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "key") {
            std::string hex;
            fields >> hex;
            if (hex.size() != 64) return fail("Bad key line in the peer description");
            // Two digits make one byte, the high half first: "a3" gives 10 * 16 + 3 = 163.
            for (std::size_t i = 0; i < 32; ++i) {
                const int high = hex_digit(hex[2 * i]);
                const int low = hex_digit(hex[2 * i + 1]);
                if (high < 0 || low < 0) return fail("Bad key line in the peer description");
                peer.release_key[i] = static_cast<std::uint8_t>(high * 16 + low);
            }
            have_key = true;
        } else if (kind == "artifact") {
            // A missing or unreadable number leaves the size at 0, which the completeness check at
            // the end refuses.
            fields >> peer.artifact_size;
        } else if (kind == "server") {
            std::string name;
            std::string ca;
            std::string trust;
            unsigned port = 0;
            // The port is read into a type wider than 16 bits, so 65536 is refused here instead of
            // wrapping to 0 in the cast below.
            if (!(fields >> name >> port >> ca >> trust) || port == 0 || port > 65535) {
                return fail(fmt::format("Bad server line in the peer description: {}", line));
            }
            peer.servers[name] = HttpsPeerServer{static_cast<std::uint16_t>(port), folder / ca, trust == "trusted"};
        }
    }
    if (!have_key || peer.artifact_size == 0 || peer.servers.empty()) return fail("Incomplete peer description");
    return peer;
}

}  // namespace tesk::testing
