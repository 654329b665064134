/*
 * Draws random names and byte blocks and checks their length, alphabet and variation, without
 * relying on particular values.
 */
#include "platform/random/random.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <set>

namespace tesk::platform {
namespace {

TEST(RandomTest, AlphanumericNamesUseOnlyLettersAndDigitsAndVary) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const auto name = random_alphanumerics(6);
        ASSERT_EQ(name.size(), 6u);
        // Taken as unsigned char because isalnum is undefined for negative values.
        EXPECT_TRUE(std::ranges::all_of(name, [](unsigned char c) { return std::isalnum(c) != 0; })) << name;
        seen.insert(name);
    }
    // 50 draws from 62^6 names colliding more than once means the source is broken.
    EXPECT_GE(seen.size(), 49u);
}

TEST(RandomTest, BytesAreFilled) {
    std::array<std::byte, 64> a{};
    std::array<std::byte, 64> b{};
    random_bytes(a);
    random_bytes(b);
    // Both arrays start zeroed, so a call that wrote nothing would leave them equal.
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace tesk::platform
