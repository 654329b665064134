#pragma once
// What each platform's Ed25519 library answers, once the encodings have passed the strict checks
// of ed25519.cpp (libsodium in ed25519_posix.cpp, libgcrypt in ed25519_windows.cpp).

#include <cstdint>
#include <span>

#include "platform/crypto/ed25519.hpp"

namespace tesk::platform::ed25519_backend {

// The point's y-coordinate is already below p.
bool decodes(const Ed25519Point& canonical_point);

// The signature equation [S]B = R + [H(R, A, M)]A, compared on the encoding of R.
bool equation_holds(const Ed25519Point& public_key, std::span<const std::uint8_t> message,
                    std::span<const std::uint8_t, 64> signature);

}  // namespace tesk::platform::ed25519_backend
