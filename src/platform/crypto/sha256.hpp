#pragma once
// SHA-256 (the standard digest) and lower-case hexadecimal text of bytes.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tesk::platform {

using Sha256Digest = std::array<std::uint8_t, 32>;

// Incremental hashing, for input that arrives in pieces (files, concatenated records).
class Sha256 {
public:
    Sha256();
    void update(std::string_view bytes);
    void update(std::span<const std::uint8_t> bytes);
    // Ends the hash; the object must not be updated afterwards.
    Sha256Digest finish();

private:
    // Opaque storage for the library's state, kept inline so hashing never allocates.
    alignas(16) std::array<unsigned char, 128> m_state{};
};

Sha256Digest sha256(std::string_view bytes);

// Two lower-case hexadecimal digits per byte.
std::string to_hex(std::span<const std::uint8_t> bytes);

// 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

}  // namespace tesk::platform
