#pragma once
// The HTTPS peer of the tests under Wine, as a Windows test sees it: the description that
// tesk-https-peer (a Linux program, tests/support/programs/https_peer.cpp) wrote into the folder
// named by TESK_HTTPS_PEER. The test run starts the peer and trusts its CAs before the tests run.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "domain/result.hpp"

namespace tesk::testing {

struct HttpsPeerServer {
    std::uint16_t port = 0;
    std::filesystem::path ca_file;
    bool trusted = false;  // its CA is in the user's ROOT store

    // "https://localhost:<port>": WinHTTP checks the certificate's name, and Wine matches only
    // host names, not IP addresses.
    std::string base_url() const;
};

struct HttpsPeer {
    std::array<std::uint8_t, 32> release_key{};
    std::uint64_t artifact_size = 0;
    std::map<std::string, HttpsPeerServer> servers;  // by scenario
};

// The peer that TESK_HTTPS_PEER names, or why there is none.
Result<HttpsPeer> https_peer_from_environment();

// Reads a description (the format is in https_peer.cpp); paths are taken relative to `folder`.
Result<HttpsPeer> read_https_peer(const std::filesystem::path& folder);

}  // namespace tesk::testing
