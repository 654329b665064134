#include "platform/crypto/sha256.hpp"

#include <openssl/evp.h>

#include <cstdlib>

namespace tesk::platform {
namespace {

// A digest context that cannot be made or started means the process is out of memory or OpenSSL
// is broken; neither leaves a sensible way on, and a wrong digest would be worse than stopping.
[[noreturn]] void digest_unavailable() { std::abort(); }

}  // namespace

struct Sha256::State {
    EVP_MD_CTX* context = nullptr;
};

void Sha256::Free::operator()(State* state) const {
    EVP_MD_CTX_free(state->context);
    delete state;
}

Sha256::Sha256() : m_state(new State{EVP_MD_CTX_new()}) {
    if (m_state->context == nullptr || EVP_DigestInit_ex(m_state->context, EVP_sha256(), nullptr) != 1) {
        digest_unavailable();
    }
}

Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::update(std::string_view bytes) {
    if (bytes.empty()) return;
    if (EVP_DigestUpdate(m_state->context, bytes.data(), bytes.size()) != 1) digest_unavailable();
}

void Sha256::update(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    if (EVP_DigestUpdate(m_state->context, bytes.data(), bytes.size()) != 1) digest_unavailable();
}

Sha256Digest Sha256::finish() {
    Sha256Digest digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_state->context, digest.data(), &length) != 1 || length != digest.size()) {
        digest_unavailable();
    }
    return digest;
}

}  // namespace tesk::platform
