/*
 * Compares digests with known values, then checks that feeding a text in two updates before finish
 * gives the same result as hashing it at once. The hex conversion is tested by itself.
 */
#include "platform/crypto/sha256.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tesk::platform {
namespace {

TEST(Sha256, StandardDigests) {
    struct Case {
        std::string input;
        const char* hex;
    };
    // The 56-byte text needs a second block, since 56 + 1 + 8 bytes of padding and length exceed
    // 64. The last input has an explicit size, so its zero byte counts.
    for (const Case& c :
         {Case{"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
          Case{"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
          Case{"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
               "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
          Case{std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
          Case{std::string("\0\xff", 2), "06eb7d6a69ee19e5fbdf749018d3d2abfa04bcbd1365db312eb86dc7169389b8"}}) {
        EXPECT_EQ(sha256_hex(c.input), c.hex) << c.input.size();
    }
}

TEST(Sha256, PiecesGiveTheSameDigestAsTheWhole) {
    const std::string text(1000, 'x');
    // Cuts just before, on and after the 64-byte block border; 0 and 1000 make one of the updates
    // empty.
    for (const std::size_t cut : {0u, 1u, 63u, 64u, 65u, 999u, 1000u}) {
        Sha256 hash;
        hash.update(std::string_view(text).substr(0, cut));
        hash.update(std::string_view(text).substr(cut));
        EXPECT_EQ(hash.finish(), sha256(text)) << cut;
    }
}

TEST(ToHex, LowerCaseTwoDigitsPerByte) {
    const std::uint8_t bytes[] = {0x00, 0x0f, 0xa5, 0xff};
    EXPECT_EQ(to_hex(bytes), "000fa5ff");
    EXPECT_EQ(to_hex({}), "");
}

}  // namespace
}  // namespace tesk::platform
