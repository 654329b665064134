#pragma once
// What the staged-installer tests feed the staging code: a download body from a string, and the
// verified release those bytes are.

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "domain/update/semantic_version.hpp"
#include "infrastructure/release_client/staged_release.hpp"
#include "platform/crypto/sha256.hpp"

namespace tesk::testing {

// Hands out the string in pieces of at most `piece` bytes, as a network body would.
class StringBody final : public infrastructure::release_client::BodyReader {
public:
    explicit StringBody(std::string bytes, std::size_t piece = 1000) : m_bytes(std::move(bytes)), m_piece(piece) {}
    Result<std::size_t> read(std::span<char> buffer) override {
        const std::size_t n = std::min<std::size_t>({buffer.size(), m_bytes.size() - m_at, m_piece});
        std::copy_n(m_bytes.data() + m_at, n, buffer.data());
        m_at += n;
        return n;
    }

private:
    std::string m_bytes;
    std::size_t m_piece;
    std::size_t m_at = 0;
};

// The release of these bytes (size and SHA-256) as version `version`.
inline infrastructure::release_client::VerifiedRelease release_of(const std::string& bytes,
                                                                  std::string_view version = "0.2.14") {
    infrastructure::release_client::VerifiedRelease release;
    release.version = *domain::parse_semantic_version(version);
    release.size = bytes.size();
    release.sha256 = platform::sha256(bytes);
    return release;
}

}  // namespace tesk::testing
