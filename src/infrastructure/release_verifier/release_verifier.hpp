#pragma once
// The signed release metadata: the outer envelope (the manifest as hexadecimal text and an
// Ed25519 signature over the manifest's exact bytes), the manifest's rules, the strict signature
// check, the comparison with the running version, and the release trust configuration. Pure
// computations on bytes.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "domain/result.hpp"
#include "domain/update/semantic_version.hpp"

namespace tesk::infrastructure::release_verifier {

inline constexpr std::size_t kEnvelopeLimit = 9216;         // bytes of the whole body
inline constexpr std::size_t kManifestHexLimit = 8192;      // characters of manifest_hex
inline constexpr std::size_t kManifestLimit = 4096;         // bytes of the manifest
inline constexpr std::uint64_t kArtifactSizeLimit = 268435456;  // 256 MiB

struct Envelope {
    std::string manifest_hex;
    std::string signature_hex;
};

struct Manifest {
    std::uint32_t schema = 0;
    std::string product;
    std::string platform;
    std::string version;
    std::uint64_t size = 0;
    std::string sha256;
};

// A release whose manifest was signed by the release key and met every rule.
struct VerifiedRelease {
    domain::SemanticVersion version;
    std::uint64_t size = 0;
    std::array<std::uint8_t, 32> sha256{};
    friend bool operator==(const VerifiedRelease&, const VerifiedRelease&) = default;
};

// The Ed25519 signature alone, or the signature plus a pinned Authenticode signer certificate
// (its SHA-256).
struct SignatureOnly {
    friend bool operator==(const SignatureOnly&, const SignatureOnly&) = default;
};
struct PublisherPin {
    std::array<std::uint8_t, 32> fingerprint{};
    friend bool operator==(const PublisherPin&, const PublisherPin&) = default;
};
using ReleaseTrust = std::variant<SignatureOnly, PublisherPin>;

// A public key that decodes as an Edwards point and is not of small order.
struct VerifyingKey {
    std::array<std::uint8_t, 32> bytes{};
};

// The record readers, with the reader's messages (" at line L column C").
Result<Envelope> read_envelope(std::string_view body);
Result<Manifest> read_manifest(std::string_view bytes);

Result<ReleaseTrust> parse_trust_configuration(std::optional<std::string_view> mode,
                                               std::optional<std::string_view> fingerprint);

// The compiled key's 64 hexadecimal digits; "Invalid compiled release public key" otherwise.
Result<std::array<std::uint8_t, 32>> decode_compiled_public_key(std::string_view hex);

Result<VerifyingKey> release_verifying_key(const std::array<std::uint8_t, 32>& key_bytes);

// Checks the signature before anything of the manifest is read.
Result<VerifiedRelease> verify_release_manifest(const VerifyingKey& key, std::string_view manifest,
                                                std::span<const std::uint8_t, 64> signature);

// nullopt when the release is the running version; an older release is an error.
Result<std::optional<VerifiedRelease>> verify_release_envelope(const VerifyingKey& key, std::string_view body,
                                                               const domain::SemanticVersion& running);

}  // namespace tesk::infrastructure::release_verifier
