#pragma once
// SHA-256 (the standard digest) and lower-case hexadecimal text of bytes. Hashing goes through
// OpenSSL's EVP interface on Linux and CNG on Windows, which both use the processor's SHA
// instructions where it has them.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace tesk::platform {

using Sha256Digest = std::array<std::uint8_t, 32>;

// Incremental hashing, for input that arrives in pieces (files, concatenated records).
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(std::string_view bytes);
    void update(std::span<const std::uint8_t> bytes);
    // Ends the hash; the object must not be updated afterwards.
    Sha256Digest finish();

private:
    // The system library's hashing state (sha256_posix.cpp, sha256_windows.cpp).
    struct State;
    struct Free {
        void operator()(State* state) const;
    };
    std::unique_ptr<State, Free> m_state;
};

Sha256Digest sha256(std::string_view bytes);

// Two lower-case hexadecimal digits per byte.
std::string to_hex(std::span<const std::uint8_t> bytes);

// 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

}  // namespace tesk::platform
