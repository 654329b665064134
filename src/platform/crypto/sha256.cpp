#include "platform/crypto/sha256.hpp"

#include <sodium.h>

#include <new>

namespace tesk::platform {
namespace {

static_assert(sizeof(crypto_hash_sha256_state) <= 128, "SHA-256 state storage is too small");
static_assert(alignof(crypto_hash_sha256_state) <= 16, "SHA-256 state storage is under-aligned");

crypto_hash_sha256_state* state_of(std::array<unsigned char, 128>& storage) {
    return std::launder(reinterpret_cast<crypto_hash_sha256_state*>(storage.data()));
}

void ensure_sodium() {
    // sodium_init is safe to call from several threads and more than once; it fails only when the
    // system cannot provide randomness, which hashing does not need.
    static const int initialised = sodium_init();
    (void)initialised;
}

}  // namespace

Sha256::Sha256() {
    ensure_sodium();
    new (m_state.data()) crypto_hash_sha256_state;
    crypto_hash_sha256_init(state_of(m_state));
}

void Sha256::update(std::string_view bytes) {
    crypto_hash_sha256_update(state_of(m_state), reinterpret_cast<const unsigned char*>(bytes.data()),
                              bytes.size());
}

void Sha256::update(std::span<const std::uint8_t> bytes) {
    crypto_hash_sha256_update(state_of(m_state), bytes.data(), bytes.size());
}

Sha256Digest Sha256::finish() {
    Sha256Digest digest{};
    crypto_hash_sha256_final(state_of(m_state), digest.data());
    return digest;
}

Sha256Digest sha256(std::string_view bytes) {
    Sha256 hash;
    hash.update(bytes);
    return hash.finish();
}

std::string to_hex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0F]);
    }
    return text;
}

std::string sha256_hex(std::string_view bytes) { return to_hex(sha256(bytes)); }

}  // namespace tesk::platform
