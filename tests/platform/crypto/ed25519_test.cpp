/*
 * Checks signature verification and point decoding against fixed byte strings written in hex.
 * Helpers turn the hex into keys, messages and signatures, and the tests then alter one part at a
 * time and expect a refusal. A signature is 64 bytes: the encoded point R in the first 32 and the
 * scalar S in the last 32, both little-endian. Verification is held to a stricter standard than
 * the two point queries, which accept some spellings that a key may not have.
 */
#include "platform/crypto/ed25519.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tesk::platform {
namespace {

// Takes two digits per step, so "0aff" gives 0x0a and 0xff. An odd last digit is dropped, and a
// pair that does not start with a hex digit makes std::stoi throw.
std::vector<std::uint8_t> bytes_of(std::string_view hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

// The copy has no bound of its own, so the text must not hold more bytes than a point; the
// literals here have 64 digits for 32 bytes. Shorter text would leave zeros at the end.
Ed25519Point point_of(std::string_view hex) {
    const auto bytes = bytes_of(hex);
    Ed25519Point point{};
    std::copy(bytes.begin(), bytes.end(), point.begin());
    return point;
}

// RFC 8032, section 7.1, tests 1 and 2.
struct Vector {
    Ed25519Point key;
    std::vector<std::uint8_t> message;
    std::vector<std::uint8_t> signature;
};
const Vector kEmptyMessage{
    point_of("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a"),
    {},
    bytes_of("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b")};
const Vector kOneByte{
    point_of("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c"),
    {0x72},
    bytes_of("92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00")};

bool verifies(const Ed25519Point& key, const std::vector<std::uint8_t>& message,
              const std::vector<std::uint8_t>& signature) {
    // The fixed-size span takes 64 bytes from the pointer without looking at the vector's size, so
    // callers must pass a full signature.
    return ed25519_verify(key, message, std::span<const std::uint8_t, 64>(signature.data(), 64));
}

TEST(Ed25519, PublishedVectorsVerifyAndAnyChangeFailsThem) {
    for (const Vector* v : {&kEmptyMessage, &kOneByte}) {
        EXPECT_TRUE(verifies(v->key, v->message, v->signature));
        // The first and last byte of R, then the first and last byte of S, so a check that skipped
        // an end of either half would show up.
        for (std::size_t byte : {0u, 31u, 32u, 63u}) {
            auto changed = v->signature;
            changed[byte] ^= 0x01;
            EXPECT_FALSE(verifies(v->key, v->message, changed)) << "signature byte " << byte;
        }
        auto longer = v->message;
        longer.push_back(0);
        EXPECT_FALSE(verifies(v->key, longer, v->signature));
        // Pairs the message and signature with the other vector's key, which is valid in itself
        // but did not sign them.
        EXPECT_FALSE(verifies(kEmptyMessage.key == v->key ? kOneByte.key : kEmptyMessage.key, v->message,
                              v->signature));
    }
}

TEST(Ed25519, EncodingsThatTheStrictFormRefuses) {
    const Vector& v = kEmptyMessage;
    // S + L: the same scalar written non-canonically, for which the equation still holds.
    static constexpr std::uint8_t kOrder[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                                0xa2, 0xde, 0xf9, 0xde, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};
    auto non_canonical = v.signature;
    // Adds L to S byte by byte from the low end. The first step is 0x5f + 0xed = 0x14c, which
    // stores 0x4c and carries 1; the next is 0xb8 + 0xd3 + 1 = 0x18c, which stores 0x8c and
    // carries 1.
    unsigned carry = 0;
    for (std::size_t i = 0; i < 32; ++i) {
        const unsigned sum = v.signature[32 + i] + kOrder[i] + carry;
        non_canonical[32 + i] = static_cast<std::uint8_t>(sum & 0xFF);
        carry = sum >> 8;
    }
    // The top byte becomes 0x0b + 0x10 = 0x1b, so the sum still fits in 32 bytes. A lost carry
    // would make this a different scalar, and the refusal below would prove nothing about
    // canonical form.
    ASSERT_EQ(carry, 0u);
    EXPECT_FALSE(verifies(v.key, v.message, non_canonical));

    // R of small order (the neutral element).
    auto small_r = v.signature;
    // The neutral element is x = 0, y = 1, encoded as a 1 followed by 31 zero bytes. S stays as it
    // was.
    std::fill(small_r.begin(), small_r.begin() + 32, 0);
    small_r[0] = 1;
    EXPECT_FALSE(verifies(v.key, v.message, small_r));

    // A key of small order, and a key whose y is written as y + p.
    EXPECT_FALSE(verifies(point_of("0100000000000000000000000000000000000000000000000000000000000000"), v.message,
                          v.signature));
    // With p = 2^255 - 19, whose lowest byte is 0xed, these bytes are p + 1, so the key names y =
    // 1 again.
    EXPECT_FALSE(verifies(point_of("eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f"), v.message,
                          v.signature));
}

TEST(Ed25519, PointsThatDecodeAndPointsOfSmallOrder) {
    struct Case {
        const char* hex;
        bool decodes;
        bool small_order;
    };
    // The top bit of the last byte holds the sign of x and is not part of y: the encoding ending
    // in 80 is y = 0 with that bit set.
    for (const Case& c : {
             Case{"d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", true, false},
             Case{"5866666666666666666666666666666666666666666666666666666666666666", true, false},  // B
             Case{"0100000000000000000000000000000000000000000000000000000000000000", true, true},
             Case{"0000000000000000000000000000000000000000000000000000000000000080", true, true},
             Case{"ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", true, true},
             Case{"26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc85", true, true},
             // y + p for 0 and 1: read as the points they name.
             Case{"edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", true, true},
             Case{"eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", true, true},
             // y = 2 and y = p + 2: x² = 3 / (4d + 1) has no root.
             Case{"0200000000000000000000000000000000000000000000000000000000000000", false, false},
             Case{"efffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", false, false},
         }) {
        const Ed25519Point point = point_of(c.hex);
        EXPECT_EQ(ed25519_point_decodes(point), c.decodes) << c.hex;
        // An encoding that names no point has to answer false here too, so false alone does not
        // mean that the point is usable.
        EXPECT_EQ(ed25519_has_small_order(point), c.small_order) << c.hex;
    }
}

}  // namespace
}  // namespace tesk::platform
