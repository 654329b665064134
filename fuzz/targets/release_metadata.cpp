// The signed release metadata. Any body: the size limit comes first, a body the envelope reader
// refuses fails with its prefixed message, and nothing unsigned is ever accepted. The input read
// as a manifest and signed with a fuzzing key: the signature holds, so the result is exactly the
// manifest rules applied to what a standard JSON reader finds in it; one flipped bit in the
// manifest or the signature is always "Invalid release signature"; the envelope of it agrees with
// the manifest check and the version comparison.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>

#include <nlohmann/json.hpp>

#include "infrastructure/release_verifier/release_verifier.hpp"
#include "support/check.hpp"
#include "support/cuts.hpp"
#include "support/release_key.hpp"

namespace {

namespace rv = tesk::infrastructure::release_verifier;
using tesk::domain::SemanticVersion;

const rv::VerifyingKey& fuzz_key() {
    static const rv::VerifyingKey key = [] {
        auto k = rv::release_verifying_key(tesk::fuzz::fuzz_release_key().public_key);
        if (!k) __builtin_trap();
        return *k;
    }();
    return key;
}

const SemanticVersion kRunning{0, 2, 13, "", ""};

// " at line L column C" closes every reader message.
bool has_position(const std::string& message) {
    const std::size_t at = message.rfind(" at line ");
    if (at == std::string::npos) return false;
    const std::size_t column = message.find(" column ", at);
    return column != std::string::npos && column + 8 < message.size();
}

// What a standard JSON reader finds in a manifest the program's reader accepted: the same values.
void check_manifest_agrees(std::string_view bytes, const rv::Manifest& manifest) {
    const auto json = nlohmann::json::parse(bytes, nullptr, false);
    FUZZ_CHECK(!json.is_discarded());
    FUZZ_CHECK(json.is_object() || json.is_array());
    const auto value = [&](const char* name, std::size_t index) -> const nlohmann::json& {
        return json.is_object() ? json.at(name) : json.at(index);
    };
    FUZZ_CHECK(json.size() == 6);
    FUZZ_CHECK(value("schema", 0).is_number_unsigned() && value("schema", 0).get<std::uint64_t>() == manifest.schema);
    FUZZ_CHECK(value("product", 1).get<std::string>() == manifest.product);
    FUZZ_CHECK(value("platform", 2).get<std::string>() == manifest.platform);
    FUZZ_CHECK(value("version", 3).get<std::string>() == manifest.version);
    FUZZ_CHECK(value("size", 4).is_number_unsigned() && value("size", 4).get<std::uint64_t>() == manifest.size);
    FUZZ_CHECK(value("sha256", 5).get<std::string>() == manifest.sha256);
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The manifest rules on a manifest that was read, written out step by step.
void check_rules(const rv::Manifest& m, const tesk::Result<rv::VerifiedRelease>& got) {
    if (m.schema != 1 || m.product != "tesk" || m.platform != "windows-x64") {
        FUZZ_CHECK(!got && got.error() == "Unsupported release manifest");
        return;
    }
    const auto version = tesk::domain::parse_semantic_version(m.version);
    if (!version) {
        FUZZ_CHECK(!got && got.error() == version.error());
        return;
    }
    if (!version->is_stable()) {
        FUZZ_CHECK(!got && got.error() == "Release must be a stable version");
        return;
    }
    if (m.size == 0 || m.size > 268435456) {
        FUZZ_CHECK(!got && got.error() == "Invalid release artifact size");
        return;
    }
    if (m.sha256.size() % 2 != 0) {
        FUZZ_CHECK(!got && got.error() == "Odd number of digits");
        return;
    }
    if (m.sha256.size() != 64) {
        FUZZ_CHECK(!got && got.error() == "Invalid string length");
        return;
    }
    for (std::size_t i = 0; i < 64; ++i) {
        if (hex_value(m.sha256[i]) < 0) {
            FUZZ_CHECK(!got);
            FUZZ_CHECK(got.error().starts_with("Invalid character '") &&
                       got.error().ends_with("' at position " + std::to_string(i)));
            return;
        }
    }
    FUZZ_CHECK(got.has_value());
    FUZZ_CHECK(got->version == *version && got->size == m.size);
    for (std::size_t i = 0; i < 32; ++i) {
        FUZZ_CHECK(got->sha256[i] == hex_value(m.sha256[2 * i]) * 16 + hex_value(m.sha256[2 * i + 1]));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tesk::fuzz::InputRandom random(bytes);

    // 1. The input as the body the service sent.
    const auto body = rv::verify_release_envelope(fuzz_key(), bytes, kRunning);
    if (size > 9216) {
        FUZZ_CHECK(!body && body.error() == "Release envelope exceeds size limit");
    } else if (const auto envelope = rv::read_envelope(bytes); !envelope) {
        FUZZ_CHECK(has_position(envelope.error()));
        FUZZ_CHECK(!body && body.error() == "Invalid release envelope: " + envelope.error());
    } else {
        const auto json = nlohmann::json::parse(bytes, nullptr, false);
        FUZZ_CHECK(!json.is_discarded() && json.size() == 2);
        const auto& manifest_hex = json.is_object() ? json.at("manifest_hex") : json.at(0);
        FUZZ_CHECK(manifest_hex.get<std::string>() == envelope->manifest_hex);
        // Anything accepted was signed by the fuzzing key: the corpus's own envelopes.
        if (body) {
            std::string manifest;
            for (std::size_t i = 0; i + 1 < envelope->manifest_hex.size(); i += 2) {
                manifest.push_back(static_cast<char>(hex_value(envelope->manifest_hex[i]) * 16 +
                                                     hex_value(envelope->manifest_hex[i + 1])));
            }
            std::array<std::uint8_t, 64> signature{};
            for (std::size_t i = 0; i < 64; ++i) {
                signature[i] = static_cast<std::uint8_t>(hex_value(envelope->signature_hex[2 * i]) * 16 +
                                                         hex_value(envelope->signature_hex[2 * i + 1]));
            }
            FUZZ_CHECK(crypto_sign_verify_detached(signature.data(), reinterpret_cast<const unsigned char*>(manifest.data()),
                                                   manifest.size(), tesk::fuzz::fuzz_release_key().public_key.data()) == 0);
        }
    }

    // 2. The input as a manifest, signed.
    auto signature = tesk::fuzz::fuzz_sign(bytes);
    const auto verified = rv::verify_release_manifest(fuzz_key(), bytes, signature);
    if (size > 4096) {
        FUZZ_CHECK(!verified && verified.error() == "Release manifest exceeds size limit");
        return 0;
    }
    FUZZ_CHECK(verified || verified.error() != "Invalid release signature");
    if (const auto manifest = rv::read_manifest(bytes)) {
        check_manifest_agrees(bytes, *manifest);
        check_rules(*manifest, verified);
    } else {
        FUZZ_CHECK(has_position(manifest.error()));
        FUZZ_CHECK(!verified && verified.error() == manifest.error());
    }

    // One flipped bit, in the signature or in the manifest, is always refused by the signature.
    auto flipped = signature;
    flipped[random.below(64)] ^= static_cast<std::uint8_t>(1u << random.below(8));
    const auto bad_signature = rv::verify_release_manifest(fuzz_key(), bytes, flipped);
    FUZZ_CHECK(!bad_signature && bad_signature.error() == "Invalid release signature");
    if (size > 0) {
        std::string changed(bytes);
        changed[random.below(size)] ^= static_cast<char>(1u << random.below(8));
        const auto bad_manifest = rv::verify_release_manifest(fuzz_key(), changed, signature);
        FUZZ_CHECK(!bad_manifest && bad_manifest.error() == "Invalid release signature");
    }

    // The envelope of the signed manifest agrees with the manifest check and the running version.
    const std::string envelope = tesk::fuzz::fuzz_envelope(bytes, random.below(2) == 0);
    if (envelope.size() <= 9216) {
        const auto result = rv::verify_release_envelope(fuzz_key(), envelope, kRunning);
        if (!verified) {
            FUZZ_CHECK(!result && result.error() == verified.error());
        } else {
            // Both are stable versions: major, then minor, then patch, as numbers.
            const auto& v = verified->version;
            const auto order = std::tie(v.major, v.minor, v.patch) <=> std::tie(kRunning.major, kRunning.minor, kRunning.patch);
            if (order < 0) {
                FUZZ_CHECK(!result && result.error() == "Release service returned an older version");
            } else if (order == 0) {
                FUZZ_CHECK(result && !result->has_value());
            } else {
                FUZZ_CHECK(result && result->has_value() && **result == *verified);
            }
        }
    }
    return 0;
}
