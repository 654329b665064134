/*
 * Signs release manifests with a throwaway Ed25519 key and wraps them as the JSON envelope.
 * envelope_for builds the manifest text and envelope signs exactly those bytes; manifest and
 * signature both travel as hex, so the quotes inside the manifest need no escaping.
 */
#include "support/release_signing.hpp"

#include <fmt/format.h>
#include <sodium.h>

#include <stdexcept>

namespace tesk::testing {

ReleaseSigner::ReleaseSigner() {
    // sodium_init returns 1 when the library is already initialised, so only a negative value is a
    // failure and one process can make several signers.
    if (sodium_init() < 0) throw std::runtime_error("libsodium did not initialise");
    crypto_sign_keypair(m_public.data(), m_secret.data());
}

std::string ReleaseSigner::public_key_hex() const {
    return hex_of(std::string_view(reinterpret_cast<const char*>(m_public.data()), m_public.size()));
}

std::string ReleaseSigner::sign(std::string_view manifest) const {
    std::string signature(64, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(manifest.data()), manifest.size(), m_secret.data());
    return signature;
}

std::string ReleaseSigner::envelope(std::string_view manifest) const {
    return fmt::format(R"({{"manifest_hex":"{}","signature_hex":"{}"}})", hex_of(manifest), hex_of(sign(manifest)));
}

std::string ReleaseSigner::envelope_for(std::string_view version, std::uint64_t size,
                                        std::string_view sha256_hex) const {
    return envelope(manifest_json(version, size, sha256_hex));
}

std::string manifest_json(std::string_view version, std::uint64_t size, std::string_view sha256_hex) {
    return fmt::format(
        R"({{"schema":1,"product":"tesk","platform":"windows-x64","version":"{}","size":{},"sha256":"{}"}})", version,
        size, sha256_hex);
}

std::string hex_of(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const char c : bytes) {
        // Where char is signed, a byte above 0x7f would be negative and the shift would index
        // before kDigits. With the cast, 0xAF gives "a" and then "f".
        const auto b = static_cast<unsigned char>(c);
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 15]);
    }
    return text;
}

}  // namespace tesk::testing
