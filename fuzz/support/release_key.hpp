#pragma once
// A release key pair that exists only for fuzzing: the release metadata target signs what it is
// given with it, and the corpus maker signs its seed envelopes, so inputs can reach every check
// behind the signature.

#include <sodium.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tesk::fuzz {

struct FuzzReleaseKey {
    std::array<std::uint8_t, 32> public_key{};
    std::array<std::uint8_t, 64> secret_key{};
};

inline const FuzzReleaseKey& fuzz_release_key() {
    static const FuzzReleaseKey key = [] {
        if (sodium_init() < 0) __builtin_trap();
        FuzzReleaseKey k;
        std::array<std::uint8_t, 32> seed{};
        for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<std::uint8_t>(0x5A ^ (i * 7));
        crypto_sign_seed_keypair(k.public_key.data(), k.secret_key.data(), seed.data());
        return k;
    }();
    return key;
}

inline std::array<std::uint8_t, 64> fuzz_sign(std::string_view message) {
    std::array<std::uint8_t, 64> signature{};
    crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), fuzz_release_key().secret_key.data());
    return signature;
}

inline std::string hex_text(std::string_view bytes, bool upper = false) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        out.push_back(digits[static_cast<std::uint8_t>(c) >> 4]);
        out.push_back(digits[static_cast<std::uint8_t>(c) & 15]);
    }
    return out;
}

// The envelope of a manifest signed with the fuzzing key, as the update service would send it.
inline std::string fuzz_envelope(std::string_view manifest, bool upper = false) {
    const auto signature = fuzz_sign(manifest);
    return "{\"manifest_hex\":\"" + hex_text(manifest, upper) + "\",\"signature_hex\":\"" +
           hex_text(std::string_view(reinterpret_cast<const char*>(signature.data()), signature.size()), upper) +
           "\"}";
}

}  // namespace tesk::fuzz
