#include "infrastructure/release_verifier/release_verifier.hpp"

#include <sodium.h>

#include <algorithm>
#include <vector>

#include "infrastructure/release_verifier/hex.hpp"
#include "infrastructure/release_verifier/record_reader.hpp"

namespace tesk::infrastructure::release_verifier {
namespace {

constexpr FieldSpec kEnvelopeFields[] = {{"manifest_hex", FieldType::String}, {"signature_hex", FieldType::String}};
constexpr FieldSpec kManifestFields[] = {{"schema", FieldType::U32},   {"product", FieldType::String},
                                         {"platform", FieldType::String}, {"version", FieldType::String},
                                         {"size", FieldType::U64},     {"sha256", FieldType::String}};

// The y-coordinates of the points of small order (orders 1, 2, 4 and 8), including the
// non-canonical encodings of 0, 1 and -1 (y + p). The sign bit of x is not part of the table: a key
// matches whatever that bit says.
constexpr std::array<std::array<std::uint8_t, 32>, 7> kSmallOrderY = {{
    // 0 (order 4)
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    // 1 (order 1, the neutral element)
    {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    // order 8
    {0x26, 0xe8, 0x95, 0x8f, 0xc2, 0xb2, 0x27, 0xb0, 0x45, 0xc3, 0xf4, 0x89, 0xf2, 0xef, 0x98, 0xf0,
     0xd5, 0xdf, 0xac, 0x05, 0xd3, 0xc6, 0x33, 0x39, 0xb1, 0x38, 0x02, 0x88, 0x6d, 0x53, 0xfc, 0x05},
    // order 8
    {0xc7, 0x17, 0x6a, 0x70, 0x3d, 0x4d, 0xd8, 0x4f, 0xba, 0x3c, 0x0b, 0x76, 0x0d, 0x10, 0x67, 0x0f,
     0x2a, 0x20, 0x53, 0xfa, 0x2c, 0x39, 0xcc, 0xc6, 0x4e, 0xc7, 0xfd, 0x77, 0x92, 0xac, 0x03, 0x7a},
    // p - 1 (order 2)
    {0xec, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},
    // p, which reads as 0 (order 4)
    {0xed, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},
    // p + 1, which reads as 1 (order 1)
    {0xee, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},
}};

// The Ed25519 base point, used only as the other operand when decoding a key.
constexpr std::array<std::uint8_t, 32> kBasePoint = {
    0x58, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66,
    0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66};

bool has_small_order(const std::array<std::uint8_t, 32>& point) {
    return std::any_of(kSmallOrderY.begin(), kSmallOrderY.end(), [&](const auto& y) {
        for (std::size_t i = 0; i < 31; ++i) {
            if (point[i] != y[i]) return false;
        }
        return (point[31] & 0x7F) == y[31];
    });
}

void ensure_sodium() {
    static const int initialised = sodium_init();
    (void)initialised;
}

}  // namespace

Result<Envelope> read_envelope(std::string_view body) {
    auto values = read_record(body, RecordSpec{"Envelope", kEnvelopeFields});
    if (!values) return std::unexpected(values.error());
    return Envelope{std::get<std::string>((*values)[0]), std::get<std::string>((*values)[1])};
}

Result<Manifest> read_manifest(std::string_view bytes) {
    auto values = read_record(bytes, RecordSpec{"Manifest", kManifestFields});
    if (!values) return std::unexpected(values.error());
    auto& v = *values;
    return Manifest{static_cast<std::uint32_t>(std::get<std::uint64_t>(v[0])), std::get<std::string>(v[1]),
                    std::get<std::string>(v[2]), std::get<std::string>(v[3]), std::get<std::uint64_t>(v[4]),
                    std::get<std::string>(v[5])};
}

Result<ReleaseTrust> parse_trust_configuration(std::optional<std::string_view> mode,
                                               std::optional<std::string_view> fingerprint) {
    if (mode && !fingerprint) {
        if (*mode == "ed25519-only") return ReleaseTrust(SignatureOnly{});
        return fail("Missing or inconsistent Win32 release trust configuration");
    }
    if (!mode && fingerprint) {
        if (fingerprint->size() != 64 || !is_hex_text(*fingerprint)) {
            return fail("Invalid publisher certificate fingerprint");
        }
        PublisherPin pin;
        const auto bytes = decode_checked_hex(*fingerprint);
        std::copy(bytes.begin(), bytes.end(), pin.fingerprint.begin());
        return ReleaseTrust(pin);
    }
    return fail("Missing or inconsistent Win32 release trust configuration");
}

Result<std::array<std::uint8_t, 32>> decode_compiled_public_key(std::string_view hex) {
    if (hex.size() != 64 || !is_hex_text(hex)) return fail("Invalid compiled release public key");
    std::array<std::uint8_t, 32> key{};
    const auto bytes = decode_checked_hex(hex);
    std::copy(bytes.begin(), bytes.end(), key.begin());
    return key;
}

Result<VerifyingKey> release_verifying_key(const std::array<std::uint8_t, 32>& key_bytes) {
    ensure_sodium();
    // libsodium has no call that only decompresses a point, but its point addition decodes both
    // operands first and fails exactly when one of them is not on the curve (x² has no root for
    // the given y). Adding the base point therefore tells whether the key decodes.
    std::array<std::uint8_t, 32> sum{};
    if (crypto_core_ed25519_add(sum.data(), key_bytes.data(), kBasePoint.data()) != 0) {
        return fail("Release verification key is not a valid Edwards point");
    }
    if (has_small_order(key_bytes)) return fail("Weak release verification key");
    return VerifyingKey{key_bytes};
}

Result<VerifiedRelease> verify_release_manifest(const VerifyingKey& key, std::string_view manifest,
                                                std::span<const std::uint8_t, 64> signature) {
    if (manifest.size() > kManifestLimit) return fail("Release manifest exceeds size limit");
    ensure_sodium();
    // libsodium's verification is the strict form: canonical S, R and the key not of small order,
    // and the equation without the cofactor.
    if (crypto_sign_verify_detached(signature.data(), reinterpret_cast<const unsigned char*>(manifest.data()),
                                    manifest.size(), key.bytes.data()) != 0) {
        return fail("Invalid release signature");
    }
    auto read = read_manifest(manifest);
    if (!read) return std::unexpected(read.error());
    if (read->schema != 1 || read->product != "tesk" || read->platform != "windows-x64") {
        return fail("Unsupported release manifest");
    }
    auto version = domain::parse_semantic_version(read->version);
    if (!version) return std::unexpected(version.error());
    if (!version->is_stable()) return fail("Release must be a stable version");
    if (read->size == 0 || read->size > kArtifactSizeLimit) return fail("Invalid release artifact size");
    auto digest = decode_hex_exact(read->sha256, 32);
    if (!digest) return std::unexpected(digest.error());
    VerifiedRelease release;
    release.version = std::move(*version);
    release.size = read->size;
    std::copy(digest->begin(), digest->end(), release.sha256.begin());
    return release;
}

Result<std::optional<VerifiedRelease>> verify_release_envelope(const VerifyingKey& key, std::string_view body,
                                                               const domain::SemanticVersion& running) {
    if (body.size() > kEnvelopeLimit) return fail("Release envelope exceeds size limit");
    auto envelope = read_envelope(body);
    if (!envelope) return fail("Invalid release envelope: " + envelope.error());
    if (envelope->manifest_hex.size() > kManifestHexLimit) return fail("Release manifest exceeds size limit");
    if (envelope->manifest_hex.size() % 2 != 0 || !is_hex_text(envelope->manifest_hex)) {
        return fail("Invalid manifest encoding");
    }
    if (envelope->signature_hex.size() != 128 || !is_hex_text(envelope->signature_hex)) {
        return fail("Invalid signature encoding");
    }
    const std::vector<std::uint8_t> manifest = decode_checked_hex(envelope->manifest_hex);
    const std::vector<std::uint8_t> signature = decode_checked_hex(envelope->signature_hex);
    auto release = verify_release_manifest(
        key, std::string_view(reinterpret_cast<const char*>(manifest.data()), manifest.size()),
        std::span<const std::uint8_t, 64>(signature.data(), 64));
    if (!release) return std::unexpected(release.error());
    const auto order = domain::compare_precedence(release->version, running);
    if (order < 0) return fail("Release service returned an older version");
    if (order == 0) return std::optional<VerifiedRelease>();
    return std::optional<VerifiedRelease>(std::move(*release));
}

}  // namespace tesk::infrastructure::release_verifier
