/*
 * Takes the body of a release answer through nested checks: the envelope is read as a record, its
 * two hexadecimal strings are decoded, the signature is checked over the decoded manifest bytes,
 * and then the manifest's fields are tested. A failed step returns its error at once, so later
 * steps can rely on what earlier ones established, such as exact lengths. The functions share no
 * state. The key comes in as a parameter and is built by decode_compiled_public_key followed by
 * release_verifying_key; the trust configuration is parsed separately and plays no part in the
 * signature check.
 */
#include "infrastructure/release_verifier/release_verifier.hpp"

#include <algorithm>
#include <vector>

#include "infrastructure/release_verifier/hex.hpp"
#include "infrastructure/release_verifier/record_reader.hpp"
#include "platform/crypto/ed25519.hpp"

namespace tesk::infrastructure::release_verifier {
namespace {

// Order matters in both tables: read_envelope and read_manifest fetch the values by index, so a
// moved or inserted field needs the same change there.
constexpr FieldSpec kEnvelopeFields[] = {{"manifest_hex", FieldType::String}, {"signature_hex", FieldType::String}};
constexpr FieldSpec kManifestFields[] = {{"schema", FieldType::U32},   {"product", FieldType::String},
                                         {"platform", FieldType::String}, {"version", FieldType::String},
                                         {"size", FieldType::U64},     {"sha256", FieldType::String}};

}  // namespace

Result<Envelope> read_envelope(std::string_view body) {
    auto values = read_record(body, RecordSpec{"Envelope", kEnvelopeFields});
    if (!values) return std::unexpected(values.error());
    return Envelope{std::get<std::string>((*values)[0]), std::get<std::string>((*values)[1])};
}

Result<Manifest> read_manifest(std::string_view bytes) {
    auto values = read_record(bytes, RecordSpec{"Manifest", kManifestFields});
    if (!values) return std::unexpected(values.error());
    // The U32 field is also held as std::uint64_t in the value variant, so v[0] is fetched in that
    // type and then narrowed.
    auto& v = *values;
    return Manifest{static_cast<std::uint32_t>(std::get<std::uint64_t>(v[0])), std::get<std::string>(v[1]),
                    std::get<std::string>(v[2]), std::get<std::string>(v[3]), std::get<std::uint64_t>(v[4]),
                    std::get<std::string>(v[5])};
}

Result<ReleaseTrust> parse_trust_configuration(std::optional<std::string_view> mode,
                                               std::optional<std::string_view> fingerprint) {
    // Exactly one of the two settings may be present. Both together, or neither, skip the two
    // branches and end at the last return.
    if (mode && !fingerprint) {
        if (*mode == "ed25519-only") return ReleaseTrust(SignatureOnly{});
        return fail("Missing or inconsistent Win32 release trust configuration");
    }
    if (!mode && fingerprint) {
        // 64 digits decode to 32 bytes, the size of the pin's array. The std::copy below has no
        // bound of its own, so this test has to come first.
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
    if (!platform::ed25519_point_decodes(key_bytes)) return fail("Release verification key is not a valid Edwards point");
    if (platform::ed25519_has_small_order(key_bytes)) return fail("Weak release verification key");
    return VerifyingKey{key_bytes};
}

Result<VerifiedRelease> verify_release_manifest(const VerifyingKey& key, std::string_view manifest,
                                                std::span<const std::uint8_t, 64> signature) {
    // Through verify_release_envelope this already holds, since 8192 hexadecimal characters give
    // 4096 bytes; the test covers direct calls.
    if (manifest.size() > kManifestLimit) return fail("Release manifest exceeds size limit");
    // The strict form: canonical S, R and the key not of small order, the equation without the
    // cofactor.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(manifest.data()), manifest.size());
    // The signature covers the bytes as received, so the manifest must not be reformatted or
    // rebuilt before this call.
    if (!platform::ed25519_verify(key.bytes, bytes, signature)) return fail("Invalid release signature");
    auto read = read_manifest(manifest);
    if (!read) return std::unexpected(read.error());
    if (read->schema != 1 || read->product != "tesk" || read->platform != "windows-x64") {
        return fail("Unsupported release manifest");
    }
    auto version = domain::parse_semantic_version(read->version);
    if (!version) return std::unexpected(version.error());
    if (!version->is_stable()) return fail("Release must be a stable version");
    // Accepts 1 up to and including 268435456 bytes.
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
    // Only errors from reading the envelope get this prefix; errors from the manifest are passed
    // on unchanged further down.
    if (!envelope) return fail("Invalid release envelope: " + envelope.error());
    if (envelope->manifest_hex.size() > kManifestHexLimit) return fail("Release manifest exceeds size limit");
    if (envelope->manifest_hex.size() % 2 != 0 || !is_hex_text(envelope->manifest_hex)) {
        return fail("Invalid manifest encoding");
    }
    // 128 digits decode to 64 bytes, which is what makes the fixed-size span over signature.data()
    // below valid.
    if (envelope->signature_hex.size() != 128 || !is_hex_text(envelope->signature_hex)) {
        return fail("Invalid signature encoding");
    }
    const std::vector<std::uint8_t> manifest = decode_checked_hex(envelope->manifest_hex);
    const std::vector<std::uint8_t> signature = decode_checked_hex(envelope->signature_hex);
    auto release = verify_release_manifest(
        key, std::string_view(reinterpret_cast<const char*>(manifest.data()), manifest.size()),
        std::span<const std::uint8_t, 64>(signature.data(), 64));
    if (!release) return std::unexpected(release.error());
    // The order is taken from the signed version, so it can only be computed after verification.
    // Equal precedence gives a successful result holding an empty optional, so a caller has to
    // test both layers.
    const auto order = domain::compare_precedence(release->version, running);
    if (order < 0) return fail("Release service returned an older version");
    if (order == 0) return std::optional<VerifiedRelease>();
    return std::optional<VerifiedRelease>(std::move(*release));
}

}  // namespace tesk::infrastructure::release_verifier
