#include "platform/crypto/sha256.hpp"

#include <windows.h>
#include <bcrypt.h>

#include <cstdlib>
#include <vector>

namespace tesk::platform {
namespace {

// As on Linux: a hash that cannot be made means the process is out of memory or the system's
// cryptography is broken, and a wrong digest would be worse than stopping.
[[noreturn]] void digest_unavailable() { std::abort(); }

bool succeeded(NTSTATUS status) { return status >= 0; }

// The SHA-256 provider, opened once for the process (CNG providers are safe to share between
// threads; each hash object is not).
BCRYPT_ALG_HANDLE provider() {
    static const BCRYPT_ALG_HANDLE handle = [] {
        BCRYPT_ALG_HANDLE opened = nullptr;
        if (!succeeded(::BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) {
            digest_unavailable();
        }
        return opened;
    }();
    return handle;
}

}  // namespace

struct Sha256::State {
    BCRYPT_HASH_HANDLE hash = nullptr;
    std::vector<UCHAR> object;
};

void Sha256::Free::operator()(State* state) const {
    if (state->hash != nullptr) ::BCryptDestroyHash(state->hash);
    delete state;
}

Sha256::Sha256() : m_state(new State) {
    DWORD object_size = 0;
    ULONG got = 0;
    if (!succeeded(::BCryptGetProperty(provider(), BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&object_size),
                                       sizeof object_size, &got, 0))) {
        digest_unavailable();
    }
    m_state->object.resize(object_size);
    if (!succeeded(::BCryptCreateHash(provider(), &m_state->hash, m_state->object.data(), object_size, nullptr, 0, 0))) {
        digest_unavailable();
    }
}

Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

namespace {

void hash_bytes(BCRYPT_HASH_HANDLE hash, const void* data, std::size_t size) {
    auto* bytes = static_cast<PUCHAR>(const_cast<void*>(data));
    // BCryptHashData takes a 32-bit length: feed very large input in pieces.
    while (size > 0) {
        const ULONG piece = size > 0x40000000u ? 0x40000000u : static_cast<ULONG>(size);
        if (!succeeded(::BCryptHashData(hash, bytes, piece, 0))) digest_unavailable();
        bytes += piece;
        size -= piece;
    }
}

}  // namespace

void Sha256::update(std::string_view bytes) { hash_bytes(m_state->hash, bytes.data(), bytes.size()); }

void Sha256::update(std::span<const std::uint8_t> bytes) { hash_bytes(m_state->hash, bytes.data(), bytes.size()); }

Sha256Digest Sha256::finish() {
    Sha256Digest digest{};
    if (!succeeded(::BCryptFinishHash(m_state->hash, digest.data(), static_cast<ULONG>(digest.size()), 0))) {
        digest_unavailable();
    }
    return digest;
}

}  // namespace tesk::platform
