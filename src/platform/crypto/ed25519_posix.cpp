#include "platform/crypto/ed25519_backend.hpp"

#include <sodium.h>

namespace tesk::platform::ed25519_backend {
namespace {

// The Ed25519 base point, used only as the other operand when decoding a point.
constexpr Ed25519Point kBasePoint = {0x58, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66,
                                     0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66,
                                     0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66};

void ensure_sodium() {
    static const int initialised = sodium_init();
    (void)initialised;
}

}  // namespace

bool decodes(const Ed25519Point& canonical_point) {
    ensure_sodium();
    // libsodium has no call that only decompresses a point, but its point addition decodes both
    // operands first and fails exactly when one of them is not on the curve (x² has no root for
    // the given y). Adding the base point therefore tells whether the point decodes.
    Ed25519Point sum{};
    return crypto_core_ed25519_add(sum.data(), canonical_point.data(), kBasePoint.data()) == 0;
}

bool equation_holds(const Ed25519Point& public_key, std::span<const std::uint8_t> message,
                    std::span<const std::uint8_t, 64> signature) {
    ensure_sodium();
    // libsodium's verification is itself the strict form.
    return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), public_key.data()) == 0;
}

}  // namespace tesk::platform::ed25519_backend
