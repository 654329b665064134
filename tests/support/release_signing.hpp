#pragma once
// A release signing key made for the test, and the signed metadata a release service would serve.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tesk::testing {

class ReleaseSigner {
public:
    ReleaseSigner();  // a fresh Ed25519 key pair

    const std::array<std::uint8_t, 32>& public_key() const { return m_public; }
    std::string public_key_hex() const;

    // The 64-byte signature over exactly these bytes.
    std::string sign(std::string_view manifest) const;
    // {"manifest_hex":..., "signature_hex":...} for these manifest bytes.
    std::string envelope(std::string_view manifest) const;
    // An envelope whose manifest names this release of "tesk" for "windows-x64".
    std::string envelope_for(std::string_view version, std::uint64_t size, std::string_view sha256_hex) const;

private:
    std::array<std::uint8_t, 32> m_public{};
    std::array<std::uint8_t, 64> m_secret{};
};

// A manifest with these values, the members in their usual order.
std::string manifest_json(std::string_view version, std::uint64_t size, std::string_view sha256_hex);

std::string hex_of(std::string_view bytes);

}  // namespace tesk::testing
