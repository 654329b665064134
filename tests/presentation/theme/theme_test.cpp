/*
 * Checks the built-in theme table, the lookup of a theme by name and the conversion of its packed
 * colours into float channels. Entries are addressed by index as well as by name, so reordering
 * the table breaks these checks.
 */
#include "presentation/theme/theme.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tesk::presentation::theme {
namespace {

TEST(ThemeTest, TableHoldsTenUniquelyNamedRowsWithTheFallbacksFirst) {
    ASSERT_EQ(BUILTIN_THEMES.size(), 10u);
    EXPECT_EQ(BUILTIN_THEMES[kDarkFallback].name, "One Dark");
    EXPECT_FALSE(BUILTIN_THEMES[kDarkFallback].is_light);
    EXPECT_EQ(BUILTIN_THEMES[kLightFallback].name, "One Light");
    EXPECT_TRUE(BUILTIN_THEMES[kLightFallback].is_light);
    // A set drops duplicates, so its size equals the table size only when every name is different.
    std::set<std::string_view> names;
    for (const Theme& theme : BUILTIN_THEMES) {
        names.insert(theme.name);
        // Accents are packed as 0xRRGGBB; anything in the top byte would mean a digit too many or
        // a stray alpha value.
        for (const auto colour : theme.accents) EXPECT_EQ(colour >> 24, 0u) << theme.name;
    }
    EXPECT_EQ(names.size(), 10u);
    EXPECT_EQ(BUILTIN_THEMES[9].name, "Nord Dark");
    EXPECT_EQ(BUILTIN_THEMES[9].panel, 0x2E3440u);
    EXPECT_EQ(BUILTIN_THEMES[7].hover, 0xE7EBEFu);
}

// One lookup: the name asked for, the table index to fall back on, and the name of the theme that
// must come back.
struct Lookup {
    std::optional<std::string_view> name;
    std::uint8_t default_index;
    std::string_view expected;
};

// Exact matches are paired with the opposite fallback, so "One Dark" with the light default cannot
// pass by falling back. Case and trailing blanks count: "One Light " with the dark default gives
// "One Dark".
TEST(ThemeTest, LookupMatchesExactNamesElseFallsBack) {
    const Lookup cases[] = {
        {"One Dark", kLightFallback, "One Dark"},
        {"One Light", kDarkFallback, "One Light"},
        {"Nord Dark", kLightFallback, "Nord Dark"},
        {"GitHub Light", kDarkFallback, "GitHub Light"},
        {"one dark", kLightFallback, "One Light"},
        {"One Dark ", kDarkFallback, "One Dark"},
        {"One Light ", kDarkFallback, "One Dark"},
        {"", kLightFallback, "One Light"},
        {"Solarized", kDarkFallback, "One Dark"},
        {std::nullopt, kLightFallback, "One Light"},
        {std::nullopt, kDarkFallback, "One Dark"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(theme_by_name(c.name, c.default_index).name, c.expected)
            << (c.name ? std::string(*c.name) : "(none)");
    }
}

// Each 8-bit channel is divided by 255, so 0x74 (116) becomes about 0.455. Alpha is not in the
// table and must come out as 1.
TEST(ThemeTest, ColorsAreOpaqueChannelsOverTwoFiftyFive) {
    const ThemeColors colors = theme_colors(BUILTIN_THEMES[0]);
    // The plain accent is the first of the accents, not a separate colour.
    EXPECT_EQ(colors.accent, colors.accents[0]);
    EXPECT_FLOAT_EQ(colors.accent.r, 0x74 / 255.0f);
    EXPECT_FLOAT_EQ(colors.accent.g, 0xAD / 255.0f);
    EXPECT_FLOAT_EQ(colors.accent.b, 0xE8 / 255.0f);
    EXPECT_FLOAT_EQ(colors.background.r, 0x28 / 255.0f);
    EXPECT_FLOAT_EQ(colors.muted_text.b, 0xBC / 255.0f);
    for (const auto& c : colors.accents) EXPECT_EQ(c.a, 1.0f);
    for (const auto& c : {colors.background, colors.panel, colors.title_bar, colors.border, colors.text,
                          colors.muted_text, colors.hover, colors.accent}) {
        EXPECT_EQ(c.a, 1.0f);
    }
    // A second row shows that the values follow the theme passed in.
    const ThemeColors light = theme_colors(BUILTIN_THEMES[1]);
    EXPECT_FLOAT_EQ(light.accents[7].r, 0x62 / 255.0f);
    EXPECT_FLOAT_EQ(light.hover.g, 0xC9 / 255.0f);
}

}  // namespace
}  // namespace tesk::presentation::theme
