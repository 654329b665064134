#pragma once
// Ed25519 signature verification in its strict form: a canonical S (below the group order L), R
// and the public key not of small order, the key's y-coordinate canonical (below p), and the
// equation without the cofactor. The same verdicts on every platform: the checks on the encoding
// are made here before the system's library (libsodium, or libgcrypt on Windows) is asked about
// the equation.

#include <array>
#include <cstdint>
#include <span>

namespace tesk::platform {

using Ed25519Point = std::array<std::uint8_t, 32>;

// True when the 32 bytes decode as a point of the curve: a y-coordinate (reduced modulo p) for
// which x² has a root. The order of the point is not looked at.
bool ed25519_point_decodes(const Ed25519Point& point);

// True when the encoding names a point of order 1, 2, 4 or 8, in a canonical spelling or as
// y + p, whatever the sign bit of x says.
bool ed25519_has_small_order(const Ed25519Point& point);

// The strict verification of a 64-byte signature (R, then S) over exactly these bytes.
bool ed25519_verify(const Ed25519Point& public_key, std::span<const std::uint8_t> message,
                    std::span<const std::uint8_t, 64> signature);

}  // namespace tesk::platform
