// The Ed25519 verification vectors of Project Wycheproof (tests/data/wycheproof, Apache 2.0): every
// valid signature must verify and every invalid one must be refused by the strict check.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "infrastructure/release_verifier/hex.hpp"
#include "infrastructure/release_verifier/release_verifier.hpp"

namespace tesk::infrastructure::release_verifier {
namespace {

std::filesystem::path vectors_file() {
    // Three steps up lead from this source file to the tests directory. The path comes from
    // __FILE__, so the source tree must be present at run time, and moving the file to another
    // depth breaks the lookup.
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "data" / "wycheproof" /
           "ed25519_test.json";
}

TEST(Wycheproof, Ed25519VerificationVectors) {
    std::ifstream in(vectors_file());
    ASSERT_TRUE(in) << vectors_file();
    const auto document = nlohmann::json::parse(in);
    int valid = 0;
    int invalid = 0;
    for (const auto& group : document.at("testGroups")) {
        const auto key_bytes = decode_checked_hex(group.at("publicKey").at("pk").get<std::string>());
        // The copy below writes into a fixed array of 32 bytes, so a longer key must stop the test
        // here.
        ASSERT_EQ(key_bytes.size(), 32u);
        std::array<std::uint8_t, 32> raw{};
        std::copy(key_bytes.begin(), key_bytes.end(), raw.begin());
        // A refused key is not a failure in itself: its tests then count as not verified, which is
        // right for those expected to be invalid.
        const auto key = release_verifying_key(raw);
        for (const auto& test : group.at("tests")) {
            const int id = test.at("tcId").get<int>();
            const bool expected_valid = test.at("result").get<std::string>() == "valid";
            const auto message = decode_checked_hex(test.at("msg").get<std::string>());
            const auto signature = decode_checked_hex(test.at("sig").get<std::string>());
            bool verified = false;
            // The fixed-size span requires exactly 64 bytes, so signatures of other lengths never
            // reach it and stay unverified.
            if (key && signature.size() == 64) {
                // The manifest rules come after the signature; only the signature's verdict counts here.
                auto result = verify_release_manifest(
                    *key, std::string_view(reinterpret_cast<const char*>(message.data()), message.size()),
                    std::span<const std::uint8_t, 64>(signature.data(), 64));
                verified = result || result.error() != "Invalid release signature";
            }
            EXPECT_EQ(verified, expected_valid) << "tcId " << id << ": " << test.at("comment").get<std::string>();
            (expected_valid ? valid : invalid)++;
        }
    }
    // Without these two checks, a file with empty groups would pass without having tested
    // anything.
    EXPECT_GT(valid, 0);
    EXPECT_GT(invalid, 0);
}

}  // namespace
}  // namespace tesk::infrastructure::release_verifier
